#include "StartUpWork.h"

#include "DataConn.h"
#include "IniFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QWaitCondition>

namespace quorvel {

const QString StartUpWork::kUpdaterSocket = QStringLiteral("TVelmoran_Updater");

namespace {

const QString kUpdateCheckSql = QStringLiteral(
    "SELECT update_ver FROM ops_update WHERE update_ver > :value order by update_ver asc limit 1 ");

struct StartUpStatements
{
    std::vector<TQuery*> queries;
    std::vector<TDataCon::PipelineStatement> statements;
    size_t warmUpCount = 0;
};

// The data module's queries in creation order, then (given a version) the update check.
StartUpStatements startUpStatements(TDataCon& data, const QString* currentversion)
{
    StartUpStatements s;
    const auto& components = data.components();
    const int last = std::min<int>(data.database_com, static_cast<int>(components.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        TQuery* query = components[static_cast<size_t>(i)].query;
        if (!query)
            continue;
        s.queries.push_back(query);
        s.statements.push_back({query->sql(), query->params(), false});
    }
    s.warmUpCount = s.statements.size();
    if (currentversion)
        s.statements.push_back({kUpdateCheckSql, {{QStringLiteral("value"), *currentversion}}, true});
    return s;
}

// Results fetched right after the connection, waiting for the start-up
// window; while the fetch is in flight the window's work waits for it.
struct FetchedAhead
{
    QMutex mutex;
    QWaitCondition done;
    const TDataCon* data = nullptr;
    QString currentversion;
    bool inFlight = false;
    std::vector<DbResult> results;
};

FetchedAhead& fetchedAhead()
{
    static FetchedAhead f;
    return f;
}

bool takeFetchedAhead(TDataCon& data, const QString& currentversion, size_t count,
                      std::vector<DbResult>& results)
{
    FetchedAhead& f = fetchedAhead();
    QMutexLocker lock(&f.mutex);
    while (f.inFlight && f.data == &data)
        f.done.wait(&f.mutex);
    const bool fits = f.data == &data && f.currentversion == currentversion && f.results.size() == count;
    if (fits)
        results = std::move(f.results);
    f.data = nullptr;
    f.results.clear();
    return fits;
}

// The warm-up's statements (and, given a version, the update check's), sent
// in one round trip; each result goes to its query as if it had opened.
QString runStartUpPipeline(TDataCon& data, const std::function<void(const QString&)>& progress,
                           const QString* currentversion)
{
    StartUpStatements s = startUpStatements(data, currentversion);
    const auto tell = [&](int i) {
        if (progress && size_t(i) < s.warmUpCount)
            progress(QStringLiteral("Loding ") + s.queries[size_t(i)]->name() + QStringLiteral("..."));
    };
    std::vector<DbResult> results;
    if (currentversion && takeFetchedAhead(data, *currentversion, s.statements.size(), results)) {
        for (size_t i = 0; i < s.warmUpCount; ++i)
            tell(int(i));
    } else {
        results = data.execPipeline(s.statements, tell);
    }
    for (size_t i = 0; i < s.warmUpCount; ++i)
        s.queries[i]->adopt(results[i]);
    if (!currentversion)
        return {};
    // The check ran on TempQuery: it keeps the check's text, parameter and result.
    TQuery* q = data.TempQuery[0];
    q->close();
    q->setSql(kUpdateCheckSql);
    q->setParam(QStringLiteral("value"), *currentversion);
    const DbResult& r = q->adopt(results.back());
    return r.isEmpty() ? QString() : r.text(QStringLiteral("update_ver"));
}

} // namespace

void StartUpWork::warmUp(TDataCon& data, const std::function<void(const QString&)>& progress)
{
    runStartUpPipeline(data, progress, nullptr);
}

void StartUpWork::beginFetchAhead(TDataCon& data, const QString& currentversion)
{
    FetchedAhead& f = fetchedAhead();
    QMutexLocker lock(&f.mutex);
    f.data = &data;
    f.currentversion = currentversion;
    f.inFlight = true;
    f.results.clear();
}

void StartUpWork::fetchAhead(TDataCon& data, const QString& currentversion)
{
    FetchedAhead& f = fetchedAhead();
    {
        QMutexLocker lock(&f.mutex);
        if (!(f.inFlight && f.data == &data && f.currentversion == currentversion)) {
            f.data = &data;
            f.currentversion = currentversion;
            f.inFlight = true;
            f.results.clear();
        }
    }
    std::vector<DbResult> results;
    // Whatever happens, nobody is left waiting: a failed fetch leaves no
    // results, and the start-up window runs the statements itself.
    struct Finish
    {
        FetchedAhead& f;
        std::vector<DbResult>& results;
        ~Finish()
        {
            QMutexLocker lock(&f.mutex);
            f.results = std::move(results);
            f.inFlight = false;
            f.done.wakeAll();
        }
    } finish{f, results};
    const StartUpStatements s = startUpStatements(data, &currentversion);
    results = data.execPipeline(s.statements, {});
}

QString StartUpWork::warmUpAndFindUpdate(TDataCon& data, const QString& currentversion,
                                         const std::function<void(const QString&)>& progress)
{
    return runStartUpPipeline(data, progress, &currentversion);
}

QString StartUpWork::newerVersion(TDataCon& data, const QString& currentversion)
{
    TQuery* q = data.TempQuery[0];
    q->close();
    q->setSql(kUpdateCheckSql);
    q->setParam(QStringLiteral("value"), currentversion);
    const DbResult& r = q->open();
    return r.isEmpty() ? QString() : r.text(QStringLiteral("update_ver"));
}

bool StartUpWork::updaterRunning()
{
    QLocalSocket socket;
    socket.connectToServer(kUpdaterSocket);
    const bool running = socket.waitForConnected(1000);
    socket.abort();
    return running;
}

StartUpWork::Update StartUpWork::checkForUpdate(TDataCon& data, const QString& currentversion,
                                                const QString& apps) const
{
    return recordUpdate(newerVersion(data, currentversion), apps);
}

StartUpWork::Update StartUpWork::recordUpdate(const QString& version, const QString& apps) const
{
    if (version.isEmpty())
        return Update::Current;
    // The updater reads the wanted version from here, also when it already runs.
    WriteIniStr(QStringLiteral("upControl"), QStringLiteral("versionup"), version, m_iniPath);
    if (updaterRunning())
        return Update::UpdaterRunning;
    // Started directly, without a shell; a missing file is no reason to stop.
    const QString program = QDir(m_programDir).filePath(apps);
    if (apps.isEmpty() || !QFileInfo(program).isFile())
        return Update::UpdaterNotStarted;
    return QProcess::startDetached(program, {}, m_programDir) ? Update::UpdaterStarted
                                                              : Update::UpdaterNotStarted;
}

} // namespace quorvel
