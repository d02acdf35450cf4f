// Where the program finds its settings file and skins, in a build tree and
// once installed (bin/ beside share/quorvel/).
#include "InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

class TestInstallLayout final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    // A fresh tree: prefix/bin (the executable's folder), optionally
    // prefix/share/quorvel, and a home folder.
    QString makeTree(const QString& name, bool installed)
    {
        const QString prefix = m_root.filePath(name);
        QDir().mkpath(prefix + QStringLiteral("/bin"));
        QDir().mkpath(prefix + QStringLiteral("/home"));
        if (installed)
            QDir().mkpath(prefix + QStringLiteral("/share/quorvel/Skins"));
        return prefix;
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void settingsFile_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("fileBeside");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("configHome"); // "ABS" becomes an absolute folder of the tree
        QTest::addColumn<QString>("expected");   // relative to the tree, or as given

        // A build tree: beside the executable, whether the file exists or not.
        QTest::newRow("build tree, no file") << false << false << ""
                                             << ""
                                             << ""
                                             << "bin/System_Control.ini";
        QTest::newRow("build tree, file") << false << true << ""
                                          << ""
                                          << ""
                                          << "bin/System_Control.ini";
        QTest::newRow("build tree ignores XDG") << false << false << ""
                                                << ""
                                                << "ABS"
                                                << "bin/System_Control.ini";
        // Installed: the user's configuration folder unless a file is beside the executable.
        QTest::newRow("installed, default") << true << false << ""
                                            << ""
                                            << ""
                                            << "home/.config/quorvel/System_Control.ini";
        QTest::newRow("installed, XDG_CONFIG_HOME") << true << false << ""
                                                    << ""
                                                    << "ABS"
                                                    << "xdg/quorvel/System_Control.ini";
        QTest::newRow("installed, relative XDG_CONFIG_HOME is ignored")
            << true << false << ""
            << ""
            << "relative/conf"
            << "home/.config/quorvel/System_Control.ini";
        QTest::newRow("installed, file beside wins over XDG") << true << true << ""
                                                              << ""
                                                              << "ABS"
                                                              << "bin/System_Control.ini";
        // The environment, then the command line, come before everything.
        QTest::newRow("environment over file beside") << true << true << ""
                                                      << "/etc/q/env.ini"
                                                      << "ABS"
                                                      << "/etc/q/env.ini";
        QTest::newRow("environment in a build tree") << false << true << ""
                                                     << "/etc/q/env.ini"
                                                     << ""
                                                     << "/etc/q/env.ini";
        QTest::newRow("command line over environment") << true << true << "/tmp/cli.ini"
                                                       << "/etc/q/env.ini"
                                                       << "ABS"
                                                       << "/tmp/cli.ini";
        QTest::newRow("command line alone") << true << false << "/tmp/cli.ini"
                                            << ""
                                            << ""
                                            << "/tmp/cli.ini";
    }
    void settingsFile()
    {
        QFETCH(bool, installed);
        QFETCH(bool, fileBeside);
        QFETCH(QString, commandLine);
        QFETCH(QString, environment);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);

        const QString prefix = makeTree(QString::fromLatin1(QTest::currentDataTag()), installed);
        if (fileBeside)
            touch(prefix + QStringLiteral("/bin/System_Control.ini"));
        SettingsSources s;
        s.commandLinePath = commandLine;
        s.environmentPath = environment;
        s.executableDir = prefix + QStringLiteral("/bin");
        s.configHome = configHome == QLatin1String("ABS") ? prefix + QStringLiteral("/xdg") : configHome;
        s.home = prefix + QStringLiteral("/home");

        const QString want = QDir::isAbsolutePath(expected) ? expected : prefix + QLatin1Char('/') + expected;
        QCOMPARE(InstallLayout::settingsFile(s), want);
        QCOMPARE(InstallLayout::isInstalled(s.executableDir), installed);
    }

    void skinDirectory_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("skinsBeside");
        QTest::addColumn<QString>("expected");

        QTest::newRow("build tree with Skins") << false << true << "bin/Skins";
        QTest::newRow("build tree without Skins") << false << false << "bin/Skins";
        QTest::newRow("installed") << true << false << "share/quorvel/Skins";
        QTest::newRow("installed, Skins beside wins") << true << true << "bin/Skins";
    }
    void skinDirectory()
    {
        QFETCH(bool, installed);
        QFETCH(bool, skinsBeside);
        QFETCH(QString, expected);

        const QString prefix =
            makeTree(QStringLiteral("skins-") + QString::fromLatin1(QTest::currentDataTag()), installed);
        if (skinsBeside)
            QDir().mkpath(prefix + QStringLiteral("/bin/Skins"));
        QCOMPARE(InstallLayout::skinDirectory(prefix + QStringLiteral("/bin")),
                 prefix + QLatin1Char('/') + expected);
    }

    // The running program's own sources come from the environment.
    void currentSources()
    {
        qputenv("QUORVEL_INI", "/srv/quorvel/System_Control.ini");
        qputenv("XDG_CONFIG_HOME", "/home/x/.cfg");
        const SettingsSources s = InstallLayout::currentSources(QStringLiteral("/a.ini"));
        qunsetenv("QUORVEL_INI");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(s.commandLinePath, QStringLiteral("/a.ini"));
        QCOMPARE(s.environmentPath, QStringLiteral("/srv/quorvel/System_Control.ini"));
        QCOMPARE(s.configHome, QStringLiteral("/home/x/.cfg"));
        QCOMPARE(s.executableDir, QCoreApplication::applicationDirPath());
        QCOMPARE(s.home, QDir::homePath());
    }
};

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_install_layout.moc"
