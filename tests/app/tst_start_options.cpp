// The command line of quorvel_System: read before any window object exists,
// so --help and --version answer on a machine without a display.
#include "DbFixture.h"
#include "QuorvelVersion.h"
#include "StartOptions.h"

#include <QProcess>
#include <QtTest>

using namespace quorvel;

Q_DECLARE_METATYPE(StartOptions::Action)

class TestStartOptions final : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        QProcess::ExitStatus status;
        int code;
        QString out;
        QString err;
    };
    // Runs a built program with no display of any kind.
    static Run runWithoutDisplay(const QString& program, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QLatin1Char('/') + program, args);
        p.waitForFinished(30000);
        return {p.exitStatus(), p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<StartOptions::Action>("action");
        QTest::addColumn<QString>("iniPath");
        QTest::addColumn<QString>("errorPart");

        using A = StartOptions::Action;
        QTest::newRow("no arguments") << QStringList{} << A::Window << ""
                                      << "";
        QTest::newRow("/acpreview") << QStringList{"/acpreview"} << A::Window << ""
                                    << "";
        QTest::newRow("other words are left to the window")
            << QStringList{"/ACPREVIEW", "x"} << A::Window << ""
            << "";
        QTest::newRow("--ini PATH") << QStringList{"--ini", "/tmp/a.ini"} << A::Window << "/tmp/a.ini"
                                    << "";
        QTest::newRow("--ini=PATH") << QStringList{"--ini=/tmp/b.ini", "/acpreview"} << A::Window
                                    << "/tmp/b.ini"
                                    << "";
        QTest::newRow("Qt's options pass")
            << QStringList{"-platform", "xcb", "-reverse", "--style=fusion"} << A::Window << ""
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << A::Help << ""
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << A::Help << ""
                            << "";
        QTest::newRow("help beats a wrong option") << QStringList{"--bogus", "--help"} << A::Help << ""
                                                   << "";
        QTest::newRow("help beats the report")
            << QStringList{"--report-pdf", "x.pdf", "--help"} << A::Help << ""
            << "";
        QTest::newRow("--version") << QStringList{"--version"} << A::Version << ""
                                   << "";
        QTest::newRow("-v") << QStringList{"-v"} << A::Version << ""
                            << "";
        QTest::newRow("report") << QStringList{"--report-pdf", "r.pdf", "--year", "2025"} << A::Report << ""
                                << "";
        QTest::newRow("report=") << QStringList{"--report-pdf=r.pdf"} << A::Report << ""
                                 << "";
        QTest::newRow("close a quarter")
            << QStringList{"--close-quarter", "--year", "2025", "--user", "chief"} << A::Quarter << ""
            << "";
        QTest::newRow("reopen a quarter")
            << QStringList{"--reopen-quarter", "--reason", "why"} << A::Quarter << ""
            << "";
        QTest::newRow("closing after -- is the window's")
            << QStringList{"--", "--close-quarter"} << A::Window << ""
            << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << A::Invalid << ""
                                        << "'--bogus'";
        QTest::newRow("unknown short option") << QStringList{"-x"} << A::Invalid << ""
                                              << "'-x'";
        QTest::newRow("--ini without a path") << QStringList{"--ini"} << A::Invalid << ""
                                              << "--ini";
        QTest::newRow("--ini= empty") << QStringList{"--ini="} << A::Invalid << ""
                                      << "--ini";
        QTest::newRow("report option without --report-pdf")
            << QStringList{"--year", "2025"} << A::Invalid << ""
            << "--report-pdf";
        QTest::newRow("Qt option without its value") << QStringList{"-platform"} << A::Invalid << ""
                                                     << "-platform";
        QTest::newRow("after -- nothing is an option") << QStringList{"--", "--help"} << A::Window << ""
                                                       << "";
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(StartOptions::Action, action);
        QFETCH(QString, iniPath);
        QFETCH(QString, errorPart);

        const StartOptions o = StartOptions::parse(QStringList{QStringLiteral("quorvel_System")} + args);
        QCOMPARE(o.action, action);
        QCOMPARE(o.iniPath, iniPath);
        if (errorPart.isEmpty())
            QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
        else
            QVERIFY2(o.error.contains(errorPart), qPrintable(o.error));
    }

    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // exact, or the start when it ends with "..."
        QTest::addColumn<QString>("errPart");

        const QString version = QStringLiteral(QUORVEL_VERSION);
        QTest::newRow("--version") << "quorvel_System" << QStringList{"--version"} << 0
                                   << "quorvel_System " + version + "\n"
                                   << "";
        QTest::newRow("-v") << "quorvel_System" << QStringList{"-v"} << 0
                            << "quorvel_System " + version + "\n"
                            << "";
        QTest::newRow("--help") << "quorvel_System" << QStringList{"--help"} << 0
                                << "Usage: quorvel_System [--ini PATH] [/acpreview]\n..."
                                << "";
        QTest::newRow("unknown option")
            << "quorvel_System" << QStringList{"--bogus"} << 2 << ""
            << "quorvel_System: unknown option '--bogus'\n\nUsage: quorvel_System";
        QTest::newRow("report with a wrong quarter")
            << "quorvel_System" << QStringList{"--report-pdf", "x.pdf",     "--year",   "2025", "--quarter",
                                               "5 Quarter",    "--office", "X",        "--user", "u"}
            << 2 << ""
            << "The quarter \"5 Quarter\"";
        QTest::newRow("setup --version")
            << "quorvel_setup" << QStringList{"--version"} << 0 << "quorvel_setup " + version + "\n"
            << "";
        QTest::newRow("setup --help")
            << "quorvel_setup" << QStringList{"--help"} << 0 << "Usage: quorvel_setup write --ini PATH ..."
            << "";
    }
    void withoutDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, errPart);

        const Run r = runWithoutDisplay(program, args);
        QCOMPARE(r.status, QProcess::NormalExit);
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1, stderr: %2").arg(r.code).arg(r.err)));
        if (out.endsWith(QLatin1String("...")))
            QVERIFY2(r.out.startsWith(out.chopped(3)), qPrintable(r.out));
        else
            QCOMPARE(r.out, out);
        if (errPart.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_start_options.moc"
