// The installer's settings tool: what it writes is what the client reads.
#include "DataConn.h"
#include "DbFixture.h"
#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"
#include "Passwords.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace quorvel;

class TestSetupTool final : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    Run tool(const QStringList& args)
    {
        QProcess p;
        p.start(test::binDir() + QStringLiteral("/quorvel_setup"), args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void writeThenShowAndConnect()
    {
        test::DbFixture db;
        // What a desktop's file holds: the register's sign-in login.
        const ConnectionSettings s = db.signinSettings();
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        WriteIniStr(QStringLiteral("Control"), QStringLiteral("SkinName"), QStringLiteral("keep me"), ini);
        const Run w = tool({"write",
                            "--ini",
                            ini,
                            "--server",
                            s.server,
                            "--database",
                            s.database,
                            "--password",
                            s.password,
                            "--user",
                            s.user,
                            "--port",
                            QString::number(s.port),
                            "--version",
                            "1.2.0",
                            "--updater",
                            "updater.sh",
                            "--mail-host",
                            "localhost",
                            "--mail-port",
                            "2465"});
        QVERIFY2(w.code == 0, qPrintable(w.err));
        // The secrets are not in the file in the clear.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        // (The sign-in login is named after the database; its entry is
        // scrambled all the same.)
        QVERIFY(!ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Database"), ini).contains(s.database));
        QVERIFY(!raw.contains(s.password.toUtf8()));
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("SkinName"), ini),
                 QStringLiteral("keep me"));
        QCOMPARE(ReadIniString(QStringLiteral("Mail"), QStringLiteral("Port"), ini), QStringLiteral("2465"));

        const Run show = tool({"show", "--ini", ini});
        QCOMPARE(show.code, 0);
        const QStringList lines = show.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("server=") + s.server);
        QCOMPARE(lines.value(1), QStringLiteral("database=") + s.database);
        QCOMPARE(lines.value(2), QStringLiteral("password=") + s.password);
        QCOMPARE(lines.value(3), QStringLiteral("user=") + s.user);
        QCOMPARE(lines.value(4), QStringLiteral("port=") + QString::number(s.port));
        QCOMPARE(lines.value(5), QStringLiteral("version=1.2.0"));
        QCOMPARE(lines.value(6), QStringLiteral("updater=updater.sh"));

        // The client connects with what the tool wrote.
        TDataCon client;
        client.connectFromSettings(ini);
        QVERIFY(client.isConnected());
        QCOMPARE(client.currentversion, QStringLiteral("1.2.0"));
        QCOMPARE(client.apps, QStringLiteral("updater.sh"));

        // Fresh seeds each time.
        const QString seed = ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("1"), ini);
        QString again;
        for (int i = 0; i < 5 && (again.isEmpty() || again == seed); ++i) {
            QCOMPARE(
                tool({"write", "--ini", ini, "--server", "h", "--database", "d", "--password", "p"}).code, 0);
            again = ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("1"), ini);
        }
        QVERIFY(again != seed);
    }

    // A file naming the database's superuser is refused, saying why.
    void superuserRefused()
    {
        test::DbFixture db;
        const ConnectionSettings s = db.settings();
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        QCOMPARE(tool({"write", "--ini", ini, "--server", s.server, "--database", s.database, "--password",
                       s.password, "--user", s.user, "--port", QString::number(s.port)})
                     .code,
                 0);
        TDataCon client;
        try {
            client.connectFromSettings(ini);
            QFAIL("the client connected as the superuser");
        } catch (const QuorvelError& e) {
            QVERIFY2(e.text().contains(QLatin1String("superuser")), qPrintable(e.text()));
        }
        QVERIFY(!client.isConnected());
    }

    // Upgrading a register that has accounts: each account without a login
    // gets one (confirmed when it was activated) and a mailed new password
    // that the login takes; running it again changes nothing.
    void provisionLogins()
    {
        test::DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res) VALUES (1, 'CPDO', 1);"
            "INSERT INTO end_user (usernames, passwords, officeid, email_address, activate_status) "
            "VALUES ('old.hand', 'old-hash', 1, 'old@example.org', 1), "
            "('halfway', 'x', 1, 'half@example.org', 0)"));
        const ConnectionSettings s = db.settings();
        const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                     .arg(s.server)
                                     .arg(s.port)
                                     .arg(s.database, s.user, s.password);
        const Run r = tool({"provision-logins", conninfo});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("Gave 2 account(s)")), qPrintable(r.out));
        const DbResult accounts = db.data()->exec(QStringLiteral(
            "SELECT usernames, login_role, account_state, passwords FROM end_user ORDER BY usernames"));
        QCOMPARE(accounts.text(0, QStringLiteral("account_state")), QStringLiteral("pending"));
        QCOMPARE(accounts.text(1, QStringLiteral("account_state")), QStringLiteral("confirmed"));
        QVERIFY(accounts.isNull(1, QStringLiteral("passwords")));
        const QString mail = db.data()
                                 ->exec(QStringLiteral("SELECT body FROM mail_outbox WHERE recipient = "
                                                       "'old@example.org'"))
                                 .text(QStringLiteral("body"));
        const QString password =
            QRegularExpression(QStringLiteral("\\[ (\\S{10}) \\]")).match(mail).captured(1);
        QVERIFY2(!password.isEmpty(), qPrintable(mail));
        test::DbFixture::Person oldHand;
        oldHand.login = accounts.text(1, QStringLiteral("login_role"));
        oldHand.password = password;
        QVERIFY(db.connectAs(oldHand)->isConnected());
        QCOMPARE(tool({"provision-logins", conninfo}).out.contains(QLatin1String("Gave 0 account(s)")), true);
        QCOMPARE(tool({"provision-logins",
                       QStringLiteral("host=%1 port=%2 dbname=nowhere_at_all").arg(s.server).arg(s.port)})
                     .code,
                 1);
    }

    void nonAsciiSecretsRoundTrip()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("x.ini"));
        const QString pw = QStringLiteral("pässwörd ñ'\"=[x]");
        QCOMPARE(
            tool({"write", "--ini", ini, "--server", "db.local", "--database", "datos", "--password", pw})
                .code,
            0);
        const Run show = tool({"show", "--ini", ini});
        QVERIFY(show.out.contains(QStringLiteral("password=") + pw + QLatin1Char('\n')));
    }

    // A user's first settings file: ~/.config/quorvel may not exist yet.
    void writeMakesTheFolder()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("config/quorvel/System_Control.ini"));
        const Run w =
            tool({"write", "--ini", ini, "--server", "db.local", "--database", "quorvel", "--password", "p"});
        QVERIFY2(w.code == 0, qPrintable(w.err));
        QVERIFY(tool({"show", "--ini", ini}).out.contains(QLatin1String("database=quorvel\n")));

        // A folder that cannot be made is reported, not a half-written file.
        QFile blocker(dir.filePath(QStringLiteral("plainfile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run blocked =
            tool({"write", "--ini", dir.filePath(QStringLiteral("plainfile/sub/System_Control.ini")),
                  "--server", "h", "--database", "d", "--password", "p"});
        QCOMPARE(blocked.code, 1);
        QVERIFY2(blocked.err.contains(QLatin1String("cannot create the folder")), qPrintable(blocked.err));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("missing required") << QStringList{"write", "--ini", "/tmp/x.ini", "--server", "h"};
        QTest::newRow("unknown option") << QStringList{"show", "--ini", "/tmp/x.ini", "--colour", "red"};
        QTest::newRow("option without value") << QStringList{"show", "--ini"};
        QTest::newRow("bad port") << QStringList{"write", "--ini",      "/tmp/x.ini", "--server",
                                                 "h",     "--database", "d",          "--password",
                                                 "p",     "--port",     "http"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run r = tool(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QLatin1String("Usage:")));
    }

    // A line break in a value would add entries, even sections, to the file.
    void controlCharactersRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break adding a section") << "user"
                                                     << "x\n[Mail]\nHost = evil";
        QTest::newRow("carriage return") << "password"
                                         << "a\rb";
        QTest::newRow("tab") << "mail-host"
                             << "mail\thost";
        QTest::newRow("delete") << "server" << QString(QChar(0x7f));
    }
    void controlCharactersRefused()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        QMap<QString, QString> o{{"server", "h"}, {"database", "d"}, {"password", "p"}};
        o.insert(option, value);
        QStringList args{"write", "--ini", ini};
        for (auto it = o.cbegin(); it != o.cend(); ++it)
            args << QStringLiteral("--") + it.key() << it.value();
        const Run r = tool(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--") + option) &&
                     r.err.contains(QLatin1String("control character")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(ini));
    }

    // A client that starts while the installer writes reads the old details
    // or the new ones, never a new seed with an old scrambled value.
    void oneWriteIsOneReplacement()
    {
        constexpr int kWrites = 12;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        const QStringList passwords{"alpha-password", "bravo-password"};
        const auto write = [&](int i) {
            return tool({"write", "--ini", ini, "--server", "h" + passwords[i % 2], "--database",
                         "d" + passwords[i % 2], "--password", passwords[i % 2]});
        };
        QCOMPARE(write(0).code, 0);
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        std::atomic<int> mixed{0};
        std::thread reader([&] {
            const QString copy = dir.filePath(QStringLiteral("copy.ini"));
            while (!done.load()) {
                QFile f(ini);
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = f.readAll(); // one read, as a starting client's would be
                f.close();
                QFile c(copy);
                c.open(QIODevice::WriteOnly | QIODevice::Truncate);
                c.write(bytes);
                c.close();
                const auto plain = [&](const char* seed, const char* key) {
                    return QString::fromUtf8(
                        DecryptStr(ReadIniString("Sql_config", QLatin1String(key), copy),
                                   ReadIniString("Sql_config", QLatin1String(seed), copy).toLongLong())
                            .toLatin1());
                };
                const QString pw = plain("1", "Password");
                const QString server = plain("2", "Server");
                const QString database = plain("3", "Database");
                ++reads;
                if (!passwords.contains(pw) || server != "h" + pw || database != "d" + pw)
                    ++mixed;
            }
        });
        for (int i = 1; i <= kWrites; ++i)
            QCOMPARE(write(i).code, 0);
        done.store(true);
        reader.join();
        QVERIFY(reads.load() > 0);
        QCOMPARE(mixed.load(), 0);
    }

    // The file holds the scrambled password: a new one is the owner's
    // alone; an existing one keeps the mode the administrator gave it.
    void fileMode_data()
    {
        QTest::addColumn<int>("existingMode"); // 0: no file yet
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("new file") << 0 << 0600;
        QTest::newRow("existing 0640") << 0640 << 0640;
        QTest::newRow("existing 0600") << 0600 << 0600;
    }
    void fileMode()
    {
        QFETCH(int, existingMode);
        QFETCH(int, expectedMode);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        const mode_t old = ::umask(022);
        if (existingMode) {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Control]\nSkinName=x\n");
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(ini).constData(), mode_t(existingMode)), 0);
        }
        const Run r = tool({"write", "--ini", ini, "--server", "h", "--database", "d", "--password", "p"});
        ::umask(old);
        QCOMPARE(r.code, 0);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(ini).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), expectedMode);
    }

    void helpAndHash()
    {
        const Run help = tool({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(QLatin1String("quorvel_setup write")));
        const Run hash = tool({"hash-password", "s3cret"});
        QCOMPARE(hash.code, 0);
        QVERIFY(verifyPassword(QStringLiteral("s3cret"), hash.out.trimmed()));
        QVERIFY(!verifyPassword(QStringLiteral("other"), hash.out.trimmed()));
    }
};

QTEST_GUILESS_MAIN(TestSetupTool)
#include "tst_setup_tool.moc"
