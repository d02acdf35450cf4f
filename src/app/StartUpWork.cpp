#include "StartUpWork.h"

#include "DataConn.h"
#include "IniFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace quorvel {

const QString StartUpWork::kUpdaterSocket = QStringLiteral("TVelmoran_Updater");

void StartUpWork::warmUp(TDataCon& data, const std::function<void(const QString&)>& progress)
{
    const auto& components = data.components();
    const int last = std::min<int>(data.database_com, static_cast<int>(components.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        TQuery* query = components[static_cast<size_t>(i)].query;
        if (!query)
            continue;
        if (progress)
            progress(QStringLiteral("Loding ") + query->name() + QStringLiteral("..."));
        query->open();
    }
}

QString StartUpWork::newerVersion(TDataCon& data, const QString& currentversion)
{
    TQuery* q = data.TempQuery[0];
    q->close();
    q->setSql(QStringLiteral(
        "SELECT update_ver FROM ops_update WHERE update_ver > :value order by update_ver asc limit 1 "));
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
    const QString version = newerVersion(data, currentversion);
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
