// The installer's side of the settings file: writes the scrambled
// connection details that the client unscrambles, and shows what the client
// would read.

#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"
#include "Passwords.h"
#include "QuorvelVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <libpq-fe.h>
#include <sodium.h>

using namespace quorvel;

namespace {

// Laid out the way help2man reads it: the manual page is made from it.
const char* const kUsage =
    "Usage: quorvel_setup write --ini PATH --server HOST --database NAME --password PASS [OPTION...]\n"
    "  or:  quorvel_setup show --ini PATH\n"
    "  or:  quorvel_setup hash-password PASS\n"
    "  or:  quorvel_setup provision-logins CONNINFO\n"
    "  or:  quorvel_setup --help | --version\n"
    "Writes and shows System_Control.ini, the settings file of quorvel_System.\n"
    "\n"
    "Commands:\n"
    "  write           store the database server, name and password scrambled in\n"
    "                  section Sql_config (fresh seeds each time) and the other\n"
    "                  values in plain text, keeping every other entry of the file\n"
    "  show            print what the client reads: server, database, password,\n"
    "                  user, port, version, updater (one key=value a line)\n"
    "  hash-password   print the argon2id hash string stored for an account password\n"
    "  provision-logins  for the database's administrator, once after upgrading a\n"
    "                  register that has accounts: give every account without one\n"
    "                  its own database login (confirmed when it was activated) and\n"
    "                  queue a mail with a new password for each; CONNINFO is a\n"
    "                  libpq connection string of a superuser (e.g. \"host=db\n"
    "                  dbname=quorvel user=postgres\"; the password from PGPASSWORD\n"
    "                  or ~/.pgpass)\n"
    "\n"
    "Options of write:\n"
    "  --user USER       database user (the client's default: postgres)\n"
    "  --port PORT       database port (the client's default: 5432)\n"
    "  --version V       installed version, compared with the published one at start\n"
    "  --updater FILE    updater program, relative to the client's folder\n"
    "  --mail-host H     SMTP server for outgoing mail (implicit TLS)\n"
    "  --mail-port P     its port (the client's default: 465)\n"
    "  --mail-cafile F   extra CA certificate(s) trusted for the mail server\n"
    "  --ssl-mode M      libpq sslmode of the database connection (e.g. verify-full)\n"
    "  --ssl-root-cert F CA certificate the database server's certificate is checked with\n";

int usageError(const QString& message)
{
    QTextStream(stderr) << "quorvel_setup: " << message << "\n\n" << kUsage;
    return 2;
}

// Options of the form --name VALUE.
bool parseOptions(const QStringList& args, const QStringList& allowed, QMap<QString, QString>& out,
                  QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QLatin1String("--")) || !allowed.contains(a.mid(2))) {
            error = QStringLiteral("unknown argument '%1'").arg(a);
            return false;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        out.insert(a.mid(2), args[++i]);
    }
    return true;
}

// Seeds are kept within 16 bits, which is all the scrambling uses.
qint64 freshSeed()
{
    return static_cast<qint64>(randombytes_uniform(65536));
}

// The scrambling carries bytes; text is stored as its UTF-8 bytes.
QString asBytes(const QString& s)
{
    return QString::fromLatin1(s.toUtf8());
}
QString fromBytes(const QString& s)
{
    return QString::fromUtf8(s.toLatin1());
}

int writeCommand(const QStringList& args)
{
    QMap<QString, QString> o;
    QString error;
    const QStringList allowed = {
        QStringLiteral("ini"),          QStringLiteral("server"),      QStringLiteral("database"),
        QStringLiteral("password"),     QStringLiteral("user"),        QStringLiteral("port"),
        QStringLiteral("version"),      QStringLiteral("updater"),     QStringLiteral("mail-host"),
        QStringLiteral("mail-port"),    QStringLiteral("mail-cafile"), QStringLiteral("ssl-mode"),
        QStringLiteral("ssl-root-cert")};
    if (!parseOptions(args, allowed, o, error))
        return usageError(error);
    for (const char* required : {"ini", "server", "database", "password"})
        if (!o.contains(QLatin1String(required)))
            return usageError(QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    for (const char* numeric : {"port", "mail-port"}) {
        const QString key = QLatin1String(numeric);
        bool ok = true;
        if (o.contains(key) && (o[key].toInt(&ok) <= 0 || !ok || o[key].toInt() > 65535))
            return usageError(QStringLiteral("--%1 must be a port number").arg(key));
    }
    // A line break would start new entries (even new sections) in the file.
    for (auto it = o.cbegin(); it != o.cend(); ++it)
        for (const QChar c : it.value())
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return usageError(
                    QStringLiteral("--%1 contains a control character (such as a line break), which a "
                                   "settings file cannot hold")
                        .arg(it.key()));
    const QString ini = o.value(QStringLiteral("ini"));
    // A user's first settings file goes to a folder that may not exist yet (~/.config/quorvel).
    const QString folder = QFileInfo(ini).absolutePath();
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "quorvel_setup: cannot create the folder " << folder << "\n";
        return 1;
    }
    const QString sql = QStringLiteral("Sql_config");
    try {
        // Every entry goes in one replacement of the file: a client starting
        // meanwhile reads the old seeds and values or the new ones, never a mix.
        QList<IniEntry> entries;
        const auto scrambled = [&](const char* seedKey, const char* valueKey, const QString& plain) {
            const qint64 seed = freshSeed();
            entries.append({sql, QLatin1String(seedKey), QString::number(seed)});
            entries.append({sql, QLatin1String(valueKey), EncryptStr(asBytes(plain), seed)});
        };
        scrambled("1", "Password", o.value(QStringLiteral("password")));
        scrambled("2", "Server", o.value(QStringLiteral("server")));
        scrambled("3", "Database", o.value(QStringLiteral("database")));
        const auto plain = [&](const QString& section, const QString& key, const QString& option) {
            if (o.contains(option))
                entries.append({section, key, o.value(option)});
        };
        plain(sql, QStringLiteral("User"), QStringLiteral("user"));
        plain(sql, QStringLiteral("Port"), QStringLiteral("port"));
        plain(QStringLiteral("upControl"), QStringLiteral("version"), QStringLiteral("version"));
        plain(QStringLiteral("upControl"), QStringLiteral("Upname"), QStringLiteral("updater"));
        plain(QStringLiteral("Mail"), QStringLiteral("Host"), QStringLiteral("mail-host"));
        plain(QStringLiteral("Mail"), QStringLiteral("Port"), QStringLiteral("mail-port"));
        plain(QStringLiteral("Mail"), QStringLiteral("CAFile"), QStringLiteral("mail-cafile"));
        plain(sql, QStringLiteral("SSLMode"), QStringLiteral("ssl-mode"));
        plain(sql, QStringLiteral("SSLRootCert"), QStringLiteral("ssl-root-cert"));
        WriteIniEntries(entries, ini);
    } catch (const QuorvelError& e) {
        QTextStream(stderr) << "quorvel_setup: " << e.text() << "\n";
        return 1;
    }
    return 0;
}

int showCommand(const QStringList& args)
{
    QMap<QString, QString> o;
    QString error;
    if (!parseOptions(args, {QStringLiteral("ini")}, o, error))
        return usageError(error);
    if (!o.contains(QStringLiteral("ini")))
        return usageError(QStringLiteral("--ini is required"));
    const QString ini = o.value(QStringLiteral("ini"));
    if (!QFileInfo::exists(ini)) {
        QTextStream(stderr) << "quorvel_setup: no settings file at " << ini << "\n";
        return 1;
    }
    const QString sql = QStringLiteral("Sql_config");
    QTextStream out(stdout);
    try {
        const auto plain = [&](const char* seedKey, const char* valueKey) {
            const qint64 seed = StrToInt(ReadIniString(sql, QLatin1String(seedKey), ini));
            return fromBytes(DecryptStr(ReadIniString(sql, QLatin1String(valueKey), ini), seed));
        };
        const QString password = plain("1", "Password");
        const QString server = plain("2", "Server");
        const QString database = plain("3", "Database");
        QString user = ReadIniString(sql, QStringLiteral("User"), ini);
        if (user.isEmpty())
            user = QStringLiteral("postgres");
        out << "server=" << server << "\n"
            << "database=" << database << "\n"
            << "password=" << password << "\n"
            << "user=" << user << "\n"
            << "port=" << ReadIniInteger(sql, QStringLiteral("Port"), 5432, ini) << "\n"
            << "version=" << ReadIniString(QStringLiteral("upControl"), QStringLiteral("version"), ini)
            << "\n"
            << "updater=" << ReadIniString(QStringLiteral("upControl"), QStringLiteral("Upname"), ini)
            << "\n";
    } catch (const QuorvelError& e) {
        QTextStream(stderr) << "quorvel_setup: " << e.text() << " (a seed in section Sql_config)\n";
        return 1;
    }
    return 0;
}

int hashCommand(const QStringList& args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("hash-password takes one password"));
    try {
        QTextStream(stdout) << hashPassword(args[0]) << "\n";
    } catch (const QuorvelError& e) {
        QTextStream(stderr) << "quorvel_setup: " << e.text() << "\n";
        return 1;
    }
    return 0;
}

int provisionCommand(const QStringList& args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("provision-logins takes one connection string"));
    PGconn* conn = PQconnectdb(args[0].toUtf8().constData());
    const auto fail = [&](const char* what) {
        QTextStream(stderr) << "quorvel_setup: " << what << QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                            << "\n";
        PQfinish(conn);
        return 1;
    };
    if (PQstatus(conn) != CONNECTION_OK)
        return fail("");
    PGresult* r = PQexec(conn, "SELECT quorvel_provision_logins()");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return fail("");
    }
    QTextStream(stdout) << "Gave " << PQgetvalue(r, 0, 0)
                        << " account(s) their own login; each gets a new password by mail.\n";
    PQclear(r);
    PQfinish(conn);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) {
        QTextStream(stderr) << "quorvel_setup: libsodium could not start\n";
        return 1;
    }
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("a command is required"));
    const QString cmd = args.takeFirst();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (cmd == QLatin1String("--version") || cmd == QLatin1String("-v")) {
        QTextStream(stdout) << "quorvel_setup " << QUORVEL_VERSION << "\n";
        return 0;
    }
    if (cmd == QLatin1String("write"))
        return writeCommand(args);
    if (cmd == QLatin1String("show"))
        return showCommand(args);
    if (cmd == QLatin1String("hash-password"))
        return hashCommand(args);
    if (cmd == QLatin1String("provision-logins"))
        return provisionCommand(args);
    return usageError(QStringLiteral("unknown command '%1'").arg(cmd));
}
