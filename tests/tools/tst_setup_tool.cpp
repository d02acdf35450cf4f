// The installer's settings tool: what it writes is what the client reads.
#include "DataConn.h"
#include "DbFixture.h"
#include "IniFiles.h"
#include "Passwords.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        const ConnectionSettings s = db.settings();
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
        QVERIFY(!raw.contains(s.database.toUtf8()));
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
