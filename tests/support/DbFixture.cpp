#include "DbFixture.h"

#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"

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
    DataCon = m_data.get();
}

DbFixture::~DbFixture()
{
    if (DataCon == m_data.get())
        DataCon = nullptr;
    m_data.reset();
    try {
        TDataCon admin;
        admin.connectTo(serverSettings());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
        // A database left behind goes with the throwaway cluster.
    }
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
    scrambled("1", "Password", password.isNull() ? s.password : password, 4711);
    scrambled("2", "Server", s.server, 815);
    scrambled("3", "Database", s.database, 65000);
    WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("User"), s.user, path);
    WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("Port"), QString::number(s.port), path);
}

} // namespace quorvel::test
