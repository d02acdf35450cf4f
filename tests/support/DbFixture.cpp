#include "DbFixture.h"

#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"
#include "Session.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

namespace quorvel::test {

ConnectionSettings serverSettings(const QString& database)
{
    ConnectionSettings s;
    s.server = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    if (s.server.startsWith(QLatin1Char('/'))) // a socket directory: the rules need TCP
        s.server = QStringLiteral("localhost");
    s.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("PGPASSWORD");
    s.database = database;
    s.connectTimeoutSeconds = 10;
    return s;
}

QString sourceDir()
{
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR");
}
QString binDir()
{
    return qEnvironmentVariable("QUORVEL_BIN_DIR");
}

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QuorvelError(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

DbFixture::DbFixture()
{
    static QAtomicInt counter;
    m_name = QStringLiteral("t_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QRandomGenerator::global()->bounded(100000));
    {
        TDataCon admin;
        admin.connectTo(serverSettings());
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    }
    m_data = std::make_unique<TDataCon>();
    m_data->connectTo(settings());
    m_data->execScript(readFile(sourceDir() + QStringLiteral("/src/data/schema.sql")));
    m_data->exec(
        QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(role(QStringLiteral("signin")), kSigninPassword));
    DataCon = m_data.get();
    if (signInByDefault()) {
        m_data->exec(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res, implementor_off) "
                                    "VALUES ($1, NULL, 1, 0)"),
                     {kTesterOffice});
        signInAs(kTesterOffice, QStringLiteral("tester"));
    }
}

bool& DbFixture::signInByDefault()
{
    static bool on = false;
    return on;
}

const QString DbFixture::kSigninPassword = QStringLiteral("signin-for-tests");

DbFixture::~DbFixture()
{
    if (DataCon == m_data.get() || DataCon == m_person.get())
        DataCon = nullptr;
    m_person.reset();
    m_data.reset();
    try {
        TDataCon admin;
        admin.connectTo(serverSettings());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        // The register's roles live in the cluster, not in the database.
        const DbResult roles = admin.exec(
            QStringLiteral(
                "SELECT rolname FROM pg_roles WHERE starts_with(rolname, $1) ORDER BY rolname DESC"),
            {m_name + QLatin1Char('_')});
        for (int i = 0; i < roles.rowCount(); ++i) {
            const QString r = roles.text(i, QStringLiteral("rolname"));
            admin.exec(
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = $1"),
                {r});
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
        }
    } catch (...) {
        // Whatever is left behind goes with the throwaway cluster.
    }
}

ConnectionSettings DbFixture::signinSettings() const
{
    ConnectionSettings s = settings();
    s.user = role(QStringLiteral("signin"));
    s.password = kSigninPassword;
    return s;
}

DbFixture::Person DbFixture::addPerson(const QString& usernames, qint64 officeid, const QString& state,
                                       bool auditor, const QString& password, int activate) const
{
    Person p;
    p.usernames = usernames;
    p.password = password.isEmpty() ? QStringLiteral("pw-") + usernames : password;
    p.userid =
        m_data
            ->exec(QStringLiteral("INSERT INTO end_user (end_fname, end_lname, usernames, officeid, "
                                  "email_address, activate_status, account_state, auditor) "
                                  "VALUES ($1, 'Tester', $1, $2, 'person@orlena.example', $4, 'pending', $3) "
                                  "RETURNING end_userid"),
                   {usernames, officeid == 0 ? QVariant() : QVariant(officeid), auditor, activate})
            .text(QStringLiteral("end_userid"));
    p.login =
        m_data
            ->exec(QStringLiteral("SELECT quorvel_make_login($1::int, quorvel_scram_verifier($2)) AS login"),
                   {p.userid, p.password})
            .text(QStringLiteral("login"));
    if (state != QLatin1String("pending")) {
        m_data->exec(QStringLiteral("UPDATE end_user SET account_state = $2 WHERE end_userid = $1::int"),
                     {p.userid, state});
        m_data->exec(QStringLiteral("SELECT quorvel_sync_login($1::int)"), {p.userid});
    }
    return p;
}

TDataCon& DbFixture::useSigninLogin()
{
    if (DataCon == m_person.get())
        DataCon = m_data.get();
    m_person = std::make_unique<TDataCon>();
    m_person->connectTo(signinSettings());
    DataCon = m_person.get();
    return *m_person;
}

std::unique_ptr<TDataCon> DbFixture::connectAs(const Person& person, const QString& applicationName) const
{
    auto con = std::make_unique<TDataCon>();
    ConnectionSettings s = settings();
    s.user = person.login;
    s.password = person.password;
    s.passwordIsUtf8 = true;
    s.applicationName = applicationName;
    con->connectTo(s);
    return con;
}

DbFixture::Person DbFixture::signInAs(qint64 officeid, const QString& usernames)
{
    const QString existing =
        m_data->exec(QStringLiteral("SELECT end_userid FROM end_user WHERE usernames = $1"), {usernames})
            .text(QStringLiteral("end_userid"));
    Person p;
    if (existing.isEmpty()) {
        p = addPerson(usernames, officeid);
    } else {
        m_data->exec(QStringLiteral("UPDATE end_user SET officeid = $2 WHERE end_userid = $1::int"),
                     {existing, officeid == 0 ? QVariant() : QVariant(officeid)});
        m_data->exec(QStringLiteral("SELECT quorvel_sync_login($1::int)"), {existing});
        p.userid = existing;
        p.usernames = usernames;
        p.password = QStringLiteral("pw-") + usernames;
        p.login = role(QStringLiteral("u") + existing);
    }
    if (DataCon == m_person.get())
        DataCon = m_data.get();
    m_person = connectAs(p);
    DataCon = m_person.get();
    session().userid = p.userid;
    session().officeid = officeid == 0 ? QString() : QString::number(officeid);
    session().pid = QString::number(m_person->backendPid());
    return p;
}

ConnectionSettings DbFixture::settings() const
{
    return serverSettings(m_name);
}

std::unique_ptr<TDataCon> DbFixture::connectAnother(const QString& applicationName) const
{
    auto other = std::make_unique<TDataCon>();
    ConnectionSettings s = settings();
    s.applicationName = applicationName;
    other->connectTo(s);
    return other;
}

void DbFixture::writeIni(const QString& path, const QString& password) const
{
    const ConnectionSettings s = settings();
    const auto scrambled = [&](const char* seedKey, const char* key, const QString& value, qint64 seed) {
        WriteIniStr(QStringLiteral("Sql_config"), QLatin1String(seedKey), QString::number(seed), path);
        WriteIniStr(QStringLiteral("Sql_config"), QLatin1String(key), EncryptStr(value, seed), path);
    };
    scrambled("1", "Password", password.isNull() ? kSigninPassword : password, 4711);
    scrambled("2", "Server", s.server, 815);
    scrambled("3", "Database", s.database, 65000);
    WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("User"), role(QStringLiteral("signin")), path);
    WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("Port"), QString::number(s.port), path);
}

} // namespace quorvel::test
