#include "DataConn.h"

#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <libpq-fe.h>

namespace quorvel {

TDataCon* DataCon = nullptr;

const QString TDataCon::kTransactionsSql = QStringLiteral(
    "SELECT\n"
    "\tdev_progid,bud_year,type_dev,title_dev,specific_loc,mode_dev,num_benef,appropriation,obligation,"
    "disbursement,implement_period,estimate_comp,remark_status,officeid,dis_status,devs_progid\n"
    "FROM\n"
    "\tdev_prog");

const QString TDataCon::kOfficeListSql = QStringLiteral("SELECT\n"
                                                        "\tofficeid, \n"
                                                        "\toff_short, \n"
                                                        "\toff_name, \n"
                                                        "\toff_address, \n"
                                                        "\toff_contact, \n"
                                                        "\thead_fname, \n"
                                                        "\thead_mname, \n"
                                                        "\thead_lname, \n"
                                                        "\thead_ext, \n"
                                                        "\tpositions, \n"
                                                        "\tsig_display\n"
                                                        "FROM\n"
                                                        "\toffices where off_name ilike :value");

// Rows without a year belong to the chosen office only: the parentheses keep
// "or exclucive_years is null" from listing every other office's such rows.
const QString TDataCon::kDep20ReportSql = QStringLiteral(
    "SELECT bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, appropriation, obligation, "
    "disbursement, implement_period, to_char(estimate_comp, 'fmMonth yyyy')  as estimate_comp, "
    "remark_status, "
    "officeid, dis_status, exclucive_years, devs_progid, encode_dates\n"
    "FROM dev_prog\n"
    "WHERE  officeid = :officeid and (EXTRACT(year from exclucive_years) = EXTRACT(year from :value::date) "
    "and implement_period ilike :value1 or exclucive_years is null) ORDER BY dev_progid");

static const QStringList kTransactionsFields = {
    QStringLiteral("dev_progid"),    QStringLiteral("bud_year"),         QStringLiteral("type_dev"),
    QStringLiteral("title_dev"),     QStringLiteral("specific_loc"),     QStringLiteral("mode_dev"),
    QStringLiteral("num_benef"),     QStringLiteral("appropriation"),    QStringLiteral("obligation"),
    QStringLiteral("disbursement"),  QStringLiteral("implement_period"), QStringLiteral("estimate_comp"),
    QStringLiteral("remark_status"), QStringLiteral("officeid"),         QStringLiteral("dis_status"),
    QStringLiteral("devs_progid")};

// Sent in the start-up packet, so they cost no round trip of their own.
// With sorting off the server's JIT compiles any plan that still sorts,
// turning millisecond statements into 50-250 ms ones: off with it too.
const char* const TDataCon::kSessionOptions = "-c enable_sort=off -c jit=off";

// ---------------------------------------------------------------------------

QString bindNamedParameters(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    QStringList local;
    QStringList& list = names ? *names : local;
    list.clear();
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a literal or quoted identifier whole (a doubled quote stays inside it).
            const int start = i++;
            while (i < n && sql[i] != c)
                ++i;
            out += sql.mid(start, i - start + 1);
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                out += QLatin1String("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1).toLower();
                int idx = list.indexOf(name);
                if (idx < 0) {
                    list.append(name);
                    idx = list.size() - 1;
                }
                out += QLatin1Char('$') + QString::number(idx + 1);
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------

void QueryModel::setFixedFields(const QStringList& fields)
{
    beginResetModel();
    m_fixed = fields;
    mapColumns();
    endResetModel();
}

void QueryModel::setResult(const DbResult& result)
{
    beginResetModel();
    m_result = result;
    mapColumns();
    endResetModel();
}

void QueryModel::mapColumns()
{
    m_map.clear();
    if (m_fixed.isEmpty()) {
        for (int i = 0; i < m_result.columnCount(); ++i)
            m_map.push_back(i);
        return;
    }
    for (const QString& f : m_fixed)
        m_map.push_back(m_result.columnIndex(f));
}

int QueryModel::fieldIndex(const QString& name) const
{
    if (!m_fixed.isEmpty()) {
        for (int i = 0; i < m_fixed.size(); ++i)
            if (QString::compare(m_fixed[i], name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    return m_result.columnIndex(name);
}

QString QueryModel::fieldName(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return m_fixed.isEmpty() ? m_result.columnName(column) : m_fixed[column];
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_result.rowCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_map.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int c = index.column();
    if (c < 0 || c >= static_cast<int>(m_map.size()) || m_map[c] < 0)
        return {};
    return m_result.value(index.row(), m_map[c]);
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------

TQuery::TQuery(TDataCon* owner, const QString& name, const QString& sql) : QObject(owner), m_owner(owner)
{
    setObjectName(name);
    setSql(sql);
}

void TQuery::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    bindNamedParameters(m_sql, &m_names);
}

void TQuery::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.toLower(), value);
}

QVariant TQuery::param(const QString& name) const
{
    return m_params.value(name.toLower());
}

QStringList TQuery::paramNames() const
{
    return m_names;
}

const DbResult& TQuery::open()
{
    return adopt(m_owner->execNamed(m_sql, m_params));
}

const DbResult& TQuery::adopt(const DbResult& result)
{
    static std::atomic<quint64> serial{0};
    m_result = result;
    m_openSerial = ++serial;
    if (QThread::currentThread() == m_model.thread()) {
        m_model.setResult(m_result);
    } else {
        QMetaObject::invokeMethod(
            &m_model, [model = &m_model, res = m_result] { model->setResult(res); }, Qt::QueuedConnection);
    }
    return m_result;
}

void TQuery::close()
{
    m_result = DbResult();
    if (QThread::currentThread() == m_model.thread())
        m_model.setResult(m_result);
}

// ---------------------------------------------------------------------------

namespace {
void ignoreNotice(void*, const char*) {}

QByteArray paramText(const QVariant& v, bool* isNull)
{
    *isNull = !v.isValid() || v.isNull();
    if (*isNull)
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // libpq ends a text at its first NUL: the rest would be dropped
        // without a word, so such text is not sent at all.
        const QByteArray text = v.toString().toUtf8();
        if (text.contains('\0'))
            throw QuorvelError(
                QStringLiteral("The text \"%1\" contains a NUL character, which cannot be stored.")
                    .arg(v.toString().replace(QChar(0), QStringLiteral("\\0"))));
        return text;
    }
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}
// The first word of a statement, lower case.
QByteArray firstWord(const QByteArray& sql)
{
    int i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
        ++i;
    int j = i;
    while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j])))
        ++j;
    return sql.mid(i, j - i).toLower();
}

// Statements that change rows. Outside a transaction each runs as one of its
// own, so a lost reply can be told apart from work never done. Reads, and the
// utility statements of tools and tests (some of which, like CREATE DATABASE,
// cannot run inside a transaction), simply run again on a new session.
bool changesRows(const QByteArray& sql)
{
    const QByteArray word = firstWord(sql);
    return word == "insert" || word == "update" || word == "delete" || word == "merge" || word == "with";
}
} // namespace

const QString TDataCon::kOutcomeUnknownText =
    QStringLiteral("The connection to the database was lost while the change was being saved, and whether "
                   "it was saved cannot be known. Nothing was repeated: please look at the list before "
                   "entering it again.");

TDataCon::TDataCon(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataCon"));
    m_components.push_back({QStringLiteral("UniConnection1"), nullptr});
    m_components.push_back({QStringLiteral("PostgreSQLUniProvider1"), nullptr});
    const QString scratch =
        QStringLiteral("SELECT end_userid FROM end_user WHERE end_userid = :value LIMIT 1");
    for (int i = 0; i < 8; ++i) {
        const QString name = i == 0 ? QStringLiteral("TempQuery") : QStringLiteral("TempQuery%1").arg(i);
        TempQuery[i] = new TQuery(this, name, scratch);
        m_components.push_back({name, TempQuery[i]});
    }
    Office_list = new TQuery(this, QStringLiteral("Office_list"), kOfficeListSql);
    Office_list->setParam(QStringLiteral("value"), QString(QLatin1String("")));
    m_components.push_back({Office_list->name(), Office_list});
    m_components.push_back({QStringLiteral("Office_listDataSource"), nullptr});
    Transactions = new TQuery(this, QStringLiteral("Transactions"), kTransactionsSql);
    Transactions->model()->setFixedFields(kTransactionsFields);
    m_components.push_back({Transactions->name(), Transactions});
    m_components.push_back({QStringLiteral("TransactionsDataSource"), nullptr});
    m_components.push_back({QStringLiteral("Dep20Report"), nullptr});
    Dep20ReportQuery = new TQuery(this, QStringLiteral("Dep20ReportQuery"), kDep20ReportSql);
    m_components.push_back({Dep20ReportQuery->name(), Dep20ReportQuery});
    m_components.push_back({QStringLiteral("Dep20ReportDataSource"), nullptr});
    m_components.push_back({QStringLiteral("Dep20ReportDBPipeline"), nullptr});
}

TDataCon::~TDataCon()
{
    QMutexLocker lock(&m_mutex);
    m_notifier.reset();
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

void TDataCon::connectFromSettings(const QString& iniPath)
{
    currentversion = ReadIniString(QStringLiteral("upControl"), QStringLiteral("version"), iniPath);
    apps = ReadIniString(QStringLiteral("upControl"), QStringLiteral("Upname"), iniPath);

    if (!QFile::exists(iniPath))
        throw ConversionError(
            QStringLiteral(
                "The settings file \"%1\" was not found. Please contact your System Administrator!")
                .arg(iniPath));
    {
        // A folder or a file we may not read would otherwise look like a
        // file without entries.
        QFile probe(iniPath);
        if (QFileInfo(iniPath).isDir() || !probe.open(QIODevice::ReadOnly))
            throw ConversionError(
                QStringLiteral("The settings file \"%1\" cannot be read%2. Please contact your "
                               "System Administrator!")
                    .arg(iniPath, QFileInfo(iniPath).isDir() ? QStringLiteral(": it is a folder")
                                                             : QStringLiteral(": ") + probe.errorString()));
    }
    const auto seed = [&](const char* key) {
        const QString text = ReadIniString(QStringLiteral("Sql_config"), QLatin1String(key), iniPath);
        try {
            return StrToInt(text);
        } catch (const ConversionError&) {
            throw ConversionError(QStringLiteral("The settings file \"%1\" has no valid entry %2 in section "
                                                 "Sql_config. Please contact your System Administrator!")
                                      .arg(iniPath, QLatin1String(key)));
        }
    };
    const qint64 seed1 = seed("1");
    db_pass =
        DecryptStr(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Password"), iniPath), seed1);
    const qint64 seed2 = seed("2");
    server =
        DecryptStr(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Server"), iniPath), seed2);
    const qint64 seed3 = seed("3");
    db_name =
        DecryptStr(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Database"), iniPath), seed3);

    ConnectionSettings cs;
    cs.server = server;
    cs.database = db_name;
    cs.password = db_pass;
    const QString user = ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("User"), iniPath);
    if (!user.isEmpty())
        cs.user = user;
    cs.port = ReadIniInteger(QStringLiteral("Sql_config"), QStringLiteral("Port"), 5432, iniPath);
    if (cs.port < 1 || cs.port > 65535)
        throw ConversionError(
            QStringLiteral("The settings file \"%1\" has no valid entry Port in section "
                           "Sql_config (\"%2\" is no port number). Please contact your System "
                           "Administrator!")
                .arg(iniPath, ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Port"), iniPath)));
    cs.sslMode = ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("SSLMode"), iniPath).trimmed();
    cs.sslRootCert =
        ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("SSLRootCert"), iniPath).trimmed();
    connectTo(cs);
    // A settings file is a copy anyone at the desk can take: it may only
    // hold the register's sign-in login, never a key that can do more.
    if (isSuperuser()) {
        const QString user = cs.user;
        QMutexLocker lock(&m_mutex);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw ConversionError(
            QStringLiteral(
                "The settings file \"%1\" names the database superuser \"%2\". The program connects "
                "only with the register's sign-in login (see \"Security model\" in the README). "
                "Please contact your System Administrator!")
                .arg(iniPath, user));
    }
}

namespace {
// Opens a connection; throws DbError with libpq's text when it fails.
PGconn* openConnection(const ConnectionSettings& s)
{
    // The unscrambled values are byte strings (each character one byte).
    // An empty server still goes over TCP: the session rule needs a client port.
    const QByteArray host = s.server.isEmpty() ? QByteArray("localhost") : s.server.toLatin1();
    const QByteArray port = QByteArray::number(s.port);
    const QByteArray db = s.database.toLatin1();
    const QByteArray user = s.user.toUtf8();
    const QByteArray pass = s.passwordIsUtf8 ? s.password.toUtf8() : s.password.toLatin1();
    const QByteArray app = s.applicationName.toUtf8();
    const QByteArray timeout = QByteArray::number(s.connectTimeoutSeconds);
    const QByteArray sslMode = s.sslMode.toUtf8();
    const QByteArray sslRootCert = s.sslRootCert.toUtf8();
    std::vector<const char*> keys{"host",
                                  "port",
                                  "dbname",
                                  "user",
                                  "password",
                                  "application_name",
                                  "connect_timeout",
                                  "client_encoding",
                                  "options"};
    std::vector<const char*> values{host.constData(),    port.constData(), db.constData(),
                                    user.constData(),    pass.constData(), app.constData(),
                                    timeout.constData(), "UTF8",           TDataCon::kSessionOptions};
    if (!sslMode.isEmpty()) {
        keys.push_back("sslmode");
        values.push_back(sslMode.constData());
    }
    if (!sslRootCert.isEmpty()) {
        keys.push_back("sslrootcert");
        values.push_back(sslRootCert.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throw DbError(QStringLiteral("Out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DbError(msg);
    }
    PQsetNoticeProcessor(conn, &ignoreNotice, nullptr);
    return conn;
}

// libpq gives no SQLSTATE for a refused connection: its text tells.
bool refusedPassword(const QString& message)
{
    return message.contains(QLatin1String("password authentication failed")) ||
           message.contains(QLatin1String("no password supplied")) ||
           (message.contains(QLatin1String("role \"")) && message.contains(QLatin1String("does not exist")));
}
} // namespace

void TDataCon::connectTo(const ConnectionSettings& s)
{
    QMutexLocker lock(&m_mutex);
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_conn = openConnection(s);
    m_settings = s;
    afterConnect();
    database_com = static_cast<int>(m_components.size()) - 1;
}

ConnectionSettings TDataCon::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

TDataCon::Login TDataCon::signInAs(const QString& login, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    if (login.isEmpty())
        return Login::WrongPassword;
    ConnectionSettings person = m_settings;
    person.user = login;
    person.password = password;
    person.passwordIsUtf8 = true;
    PGconn* conn = nullptr;
    try {
        conn = openConnection(person);
    } catch (const DbError& e) {
        if (e.text().contains(QLatin1String("is not permitted to log in")))
            return Login::NotPermitted;
        if (refusedPassword(e.text()))
            return Login::WrongPassword;
        throw;
    }
    if (m_conn)
        PQfinish(m_conn);
    m_conn = conn;
    m_settings = person;
    m_sessionClaim.reset();
    RetryCount = 0;
    afterConnect();
    return Login::SignedIn;
}

bool TDataCon::passwordWorks(const QString& password) const
{
    ConnectionSettings probe = settings();
    probe.password = password;
    probe.passwordIsUtf8 = true;
    probe.applicationName = QStringLiteral("KOBRAN password check");
    try {
        PQfinish(openConnection(probe));
        return true;
    } catch (const DbError& e) {
        if (refusedPassword(e.text()))
            return false;
        throw;
    }
}

QString TDataCon::passwordVerifier(const QString& password, const QString& login) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_conn)
        throw ConnectionLostError(QStringLiteral("Not connected to the database."));
    char* verifier = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), login.toUtf8().constData(),
                                           "scram-sha-256");
    if (!verifier)
        throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    const QString out = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return out;
}

bool TDataCon::isSuperuser()
{
    return exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
               .text(QStringLiteral("rolsuper")) == QLatin1String("t");
}

void TDataCon::afterConnect()
{
    onNewSession();
}

void TDataCon::onNewSession()
{
    // The session's own settings and LISTENs died with the old session.
    for (const SetupStatement& st : m_sessionSetup) {
        std::vector<QByteArray> texts(st.params.size());
        std::vector<const char*> values(st.params.size());
        for (int i = 0; i < st.params.size(); ++i) {
            bool isNull = false;
            texts[i] = paramText(st.params[i], &isNull);
            values[i] = isNull ? nullptr : texts[i].constData();
        }
        PGresult* raw = PQexecParams(m_conn, st.sql.constData(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        DbResult guard(raw);
        const ExecStatusType state = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
        if (state != PGRES_COMMAND_OK && state != PGRES_TUPLES_OK)
            throw DbError(raw ? QString::fromUtf8(PQresultErrorMessage(raw)).trimmed()
                              : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }
    if (m_sessions++ == 0)
        return;
    if (m_sessionClaim) {
        const auto claim = [this] {
            const SetupStatement& st = *m_sessionClaim;
            std::vector<QByteArray> texts(st.params.size());
            std::vector<const char*> values(st.params.size());
            for (int i = 0; i < st.params.size(); ++i) {
                bool isNull = false;
                texts[i] = paramText(st.params[i], &isNull);
                values[i] = isNull ? nullptr : texts[i].constData();
            }
            DbResult r(PQexecParams(m_conn, st.sql.constData(), static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0));
            return r.rowCount() > 0 ? r.text(0, r.columnName(0)) : QString();
        };
        QString state = claim();
        if (state == QLatin1String("ended"))
            state = claim();
        if (state != QLatin1String("free") && state != QLatin1String("own")) {
            // Nothing may run on a session that another unit's sign-in owns.
            PQfinish(m_conn);
            m_conn = nullptr;
            m_listening = false;
            m_notifier.reset();
            QMetaObject::invokeMethod(
                this, [this] { emit sessionTaken(kSessionTakenText); }, Qt::QueuedConnection);
            throw ConnectionLostError(kSessionTakenText);
        }
    }
    // A new socket to watch, and whoever listens has missed what happened meanwhile.
    if (m_listening) {
        if (QThread::currentThread() == thread())
            armNotifier();
        else
            QMetaObject::invokeMethod(
                this, [this] { armNotifier(); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(this, &TDataCon::reconnected, Qt::QueuedConnection);
}

void TDataCon::setSessionSetup(const QString& key, const QString& sql, const QVariantList& params)
{
    QMutexLocker lock(&m_mutex);
    exec(sql, params);
    const SetupStatement st{key, sql.toUtf8(), params};
    for (SetupStatement& existing : m_sessionSetup) {
        if (existing.key == key) {
            existing = st;
            return;
        }
    }
    m_sessionSetup.push_back(st);
}

const QString TDataCon::kSessionTakenText = QStringLiteral(
    "The connection to the database was lost, and meanwhile this account has signed in on another "
    "unit. The program ends here; after signing in again, please look at the list to see whether "
    "your last change was saved.");

void TDataCon::setSessionClaim(const QString& sql, const QVariantList& params)
{
    QMutexLocker lock(&m_mutex);
    m_sessionClaim = SetupStatement{QStringLiteral("claim"), sql.toUtf8(), params};
}

void TDataCon::listen(const QString& channel)
{
    QMutexLocker lock(&m_mutex);
    if (!m_conn)
        throw ConnectionLostError(QStringLiteral("Not connected to the database."));
    const QByteArray name = channel.toUtf8();
    char* quoted = PQescapeIdentifier(m_conn, name.constData(), static_cast<size_t>(name.size()));
    if (!quoted)
        throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    const QString sql = QStringLiteral("LISTEN ") + QString::fromUtf8(quoted);
    PQfreemem(quoted);
    setSessionSetup(QStringLiteral("listen:") + channel, sql);
    m_listening = true;
    if (QThread::currentThread() == thread())
        armNotifier();
    else
        QMetaObject::invokeMethod(
            this, [this] { armNotifier(); }, Qt::QueuedConnection);
}

void TDataCon::armNotifier()
{
    QMutexLocker lock(&m_mutex);
    m_notifier.reset();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { onSocketReadable(); });
    // Notices may already wait in libpq's buffer, read along with a result.
    collectNotices();
}

void TDataCon::onSocketReadable()
{
    // A statement running on another thread reads the socket itself and
    // collects the notices afterwards.
    if (!m_mutex.tryLock())
        return;
    struct Unlock
    {
        QRecursiveMutex& mutex;
        ~Unlock() { mutex.unlock(); }
    } unlock{m_mutex};
    if (!m_conn)
        return;
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        // The session is gone; the next statement bridges it and re-arms.
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    collectNotices();
}

void TDataCon::collectNotices()
{
    if (!m_conn)
        return;
    const int own = PQbackendPID(m_conn);
    while (PGnotify* n = PQnotifies(m_conn)) {
        if (n->be_pid != own)
            m_pendingNotices.append({QString::fromUtf8(n->relname), QString::fromUtf8(n->extra)});
        PQfreemem(n);
    }
    if (m_pendingNotices.isEmpty() || m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { deliverNotices(); }, Qt::QueuedConnection);
}

void TDataCon::deliverNotices()
{
    QList<QPair<QString, QString>> notices;
    {
        QMutexLocker lock(&m_mutex);
        notices.swap(m_pendingNotices);
        m_deliveryQueued = false;
    }
    for (const auto& n : notices)
        emit notified(n.first, n.second);
}

bool TDataCon::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void TDataCon::close()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_conn)
            return;
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    emit terminateRequested();
}

int TDataCon::backendPid() const
{
    QMutexLocker lock(&m_mutex);
    return m_conn ? PQbackendPID(m_conn) : 0;
}

DbResult TDataCon::exec(const QString& sql, const QVariantList& params)
{
    return run(sql.toUtf8(), params);
}

DbResult TDataCon::execNamed(const QString& sql, const QVariantMap& params)
{
    QStringList names;
    const QString text = bindNamedParameters(sql, &names);
    QVariantList values;
    values.reserve(names.size());
    for (const QString& n : names)
        values.append(params.value(n.toLower()));
    return run(text.toUtf8(), values);
}

DbResult TDataCon::run(const QByteArray& sql, const QVariantList& params)
{
    QMutexLocker lock(&m_mutex);
    std::vector<QByteArray> texts(params.size());
    std::vector<const char*> values(params.size());
    for (int i = 0; i < params.size(); ++i) {
        bool isNull = false;
        texts[i] = paramText(params[i], &isNull);
        values[i] = isNull ? nullptr : texts[i].constData();
    }
    if (m_inTransaction || !changesRows(sql))
        return runStatement(sql, values);
    // A lone write is a transaction of its own, so that a reply lost after
    // the server did the work can be told apart from work never done.
    DbResult out;
    transaction([&] { out = runStatement(sql, values); });
    return out;
}

DbResult TDataCon::runStatement(const QByteArray& sql, const std::vector<const char*>& values)
{
    for (;;) {
        if (!m_conn)
            throw ConnectionLostError(QStringLiteral("Not connected to the database."));
        PGresult* raw = PQexecParams(m_conn, sql.constData(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        DbResult res(raw);
        const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
            collectNotices();
            return res;
        }
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            recoverLostConnection();
            if (m_inTransaction) {
                // The open transaction went with the session; transaction() finds out how.
                m_lostInTransaction = true;
                throw ConnectionLostError(QStringLiteral("The connection to the database was lost."));
            }
            continue; // a read runs again on the new session
        }
        const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
        const QString msg = raw ? QString::fromUtf8(PQresultErrorMessage(raw)).trimmed()
                                : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        throw DbError(msg, QString::fromLatin1(state ? state : ""));
    }
}

namespace {
// The pipeline broke with the connection.
struct PipelineLost
{
};
} // namespace

std::vector<DbResult> TDataCon::execPipeline(const std::vector<PipelineStatement>& statements,
                                             const std::function<void(int)>& beforeResult)
{
    QMutexLocker lock(&m_mutex);
    struct Prepared
    {
        QByteArray sql;
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
    };
    std::vector<Prepared> prepared(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        QStringList names;
        Prepared& p = prepared[i];
        p.sql = bindNamedParameters(statements[i].sql, &names).toUtf8();
        p.texts.resize(size_t(names.size()));
        p.values.resize(size_t(names.size()));
        QVariantMap lower;
        for (auto it = statements[i].params.begin(); it != statements[i].params.end(); ++it)
            lower.insert(it.key().toLower(), it.value());
        for (size_t j = 0; j < size_t(names.size()); ++j) {
            bool isNull = false;
            p.texts[j] = paramText(lower.value(names[int(j)]), &isNull);
            p.values[j] = isNull ? nullptr : p.texts[j].constData();
        }
    }
    const auto lostOrFailed = [this](const char* what) {
        if (PQstatus(m_conn) == CONNECTION_BAD)
            throw PipelineLost{};
        throw DbError(QString::fromUtf8(what) + QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    };

    for (;;) {
        if (!m_conn)
            throw ConnectionLostError(QStringLiteral("Not connected to the database."));
        if (m_inTransaction)
            throw DbError(QStringLiteral("A pipeline cannot run inside a transaction."));
        try {
            if (PQenterPipelineMode(m_conn) != 1)
                lostOrFailed("");
            for (const Prepared& p : prepared)
                if (PQsendQueryParams(m_conn, p.sql.constData(), int(p.values.size()), nullptr,
                                      p.values.data(), nullptr, nullptr, 0) != 1)
                    lostOrFailed("");
            if (PQpipelineSync(m_conn) != 1)
                lostOrFailed("");

            std::vector<DbResult> results(statements.size());
            QString error;
            QString state;
            for (size_t i = 0; i < statements.size(); ++i) {
                if (beforeResult)
                    beforeResult(int(i));
                if (!statements[i].keepRows)
                    PQsetSingleRowMode(m_conn);
                while (PGresult* raw = PQgetResult(m_conn)) {
                    DbResult res(raw);
                    switch (PQresultStatus(raw)) {
                    case PGRES_SINGLE_TUPLE: // a row not kept
                    case PGRES_PIPELINE_ABORTED:
                        break;
                    case PGRES_TUPLES_OK:
                    case PGRES_COMMAND_OK:
                    case PGRES_EMPTY_QUERY:
                        results[i] = res;
                        break;
                    default:
                        if (PQstatus(m_conn) == CONNECTION_BAD)
                            throw PipelineLost{};
                        if (error.isEmpty()) {
                            error = QString::fromUtf8(PQresultErrorMessage(raw)).trimmed();
                            const char* code = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
                            state = QString::fromLatin1(code ? code : "");
                        }
                        break;
                    }
                }
                if (PQstatus(m_conn) == CONNECTION_BAD)
                    throw PipelineLost{};
            }
            // The sync point closes the pipeline.
            {
                DbResult sync(PQgetResult(m_conn));
                if (PQstatus(m_conn) == CONNECTION_BAD)
                    throw PipelineLost{};
            }
            if (PQexitPipelineMode(m_conn) != 1)
                lostOrFailed("");
            if (!error.isEmpty())
                throw DbError(error, state);
            return results;
        } catch (const PipelineLost&) {
            recoverLostConnection(); // a second loss in the run throws here
        }
    }
}

void TDataCon::execScript(const QString& sql)
{
    QMutexLocker lock(&m_mutex);
    if (!m_conn)
        throw ConnectionLostError(QStringLiteral("Not connected to the database."));
    PGresult* raw = PQexec(m_conn, sql.toUtf8().constData());
    DbResult res(raw);
    const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        throw DbError(raw ? QString::fromUtf8(PQresultErrorMessage(raw)).trimmed()
                          : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
}

void TDataCon::recoverLostConnection()
{
    // The first loss of the run is bridged; any later one ends it.
    if (RetryCount > 0) {
        RetryCount = 0;
        QMetaObject::invokeMethod(this, &TDataCon::terminateRequested, Qt::QueuedConnection);
        throw ConnectionLostError(QStringLiteral("The connection to the database was lost."));
    }
    ++RetryCount;
    // A restarting server refuses connections for a while: try again with
    // growing pauses, and let the user see why the program waits.
    struct Notice
    {
        const std::function<void(bool)>& notice;
        explicit Notice(const std::function<void(bool)>& n) : notice(n)
        {
            if (notice)
                notice(true);
        }
        ~Notice()
        {
            if (notice)
                notice(false);
        }
    } shown(m_reconnectNotice);
    QElapsedTimer elapsed;
    elapsed.start();
    int pauseMs = 250;
    for (;;) {
        PQreset(m_conn);
        if (PQstatus(m_conn) == CONNECTION_OK)
            break;
        if (elapsed.elapsed() + pauseMs > m_reconnectLimitMs) {
            QMetaObject::invokeMethod(this, &TDataCon::terminateRequested, Qt::QueuedConnection);
            throw ConnectionLostError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        }
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        pauseMs = std::min(pauseMs * 2, 4000);
    }
    PQsetNoticeProcessor(m_conn, &ignoreNotice, nullptr);
    afterConnect();
}

TDataCon::Outcome TDataCon::commitOutcome(const QString& xid)
{
    // "in progress": the old session may still be finishing its COMMIT;
    // give it a moment before calling the outcome unknown.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DbResult r =
            runStatement("SELECT txid_status($1::bigint) AS status", {xid.toLatin1().constData()});
        const QString status = r.text(QStringLiteral("status"));
        if (status == QLatin1String("committed"))
            return Outcome::Committed;
        if (status == QLatin1String("aborted"))
            return Outcome::Aborted;
        if (status != QLatin1String("in progress"))
            return Outcome::Unknown; // NULL: too old to tell
        QThread::msleep(250);
    }
    return Outcome::Unknown;
}

void TDataCon::transaction(const std::function<void()>& body)
{
    QMutexLocker lock(&m_mutex);
    if (m_inTransaction) { // nested: part of the outer one
        body();
        return;
    }
    for (int attempt = 0;; ++attempt) {
        m_inTransaction = true;
        m_lostInTransaction = false;
        QString xid;
        bool commitSent = false;
        try {
            runStatement("BEGIN", {});
            body();
            if (m_lostInTransaction) // the body swallowed the loss: the work is gone
                throw ConnectionLostError(QStringLiteral("The connection to the database was lost."));
            xid = runStatement("SELECT txid_current() AS xid", {}).text(QStringLiteral("xid"));
            commitSent = true;
            runStatement("COMMIT", {});
            m_inTransaction = false;
            return;
        } catch (...) {
            m_inTransaction = false;
            if (m_lostInTransaction) {
                // Without a COMMIT sent the server cannot have kept the work.
                const Outcome outcome = commitSent ? commitOutcome(xid) : Outcome::Aborted;
                if (outcome == Outcome::Committed)
                    return;
                if (outcome == Outcome::Unknown)
                    throw OutcomeUnknownError(kOutcomeUnknownText);
                if (attempt == 0)
                    continue;
                throw;
            }
            if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
                PGresult* r = PQexec(m_conn, "ROLLBACK");
                PQclear(r);
            }
            throw;
        }
    }
}

} // namespace quorvel
