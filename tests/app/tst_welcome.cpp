// The start-up window and its work against a real server: the warm-up in
// creation order, the update check with a stand-in updater, the hand-over to
// the sign-in, and the ending when a start-up statement fails.
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "IniFiles.h"
#include "Login_form.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Session.h"
#include "StartUpWork.h"
#include "Welcome_form.h"
#include "quorvelSystem_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>
#include <atomic>

using namespace quorvel;
using namespace quorvel::test;

namespace {
const QString kUpdater = QStringLiteral("updater.sh");

// A program directory with a stand-in updater that records that it started
// and in which directory.
class ProgramDir final
{
public:
    ProgramDir()
    {
        QFile script(dir.filePath(kUpdater));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "pwd > \"$here/started.tmp\" && mv \"$here/started.tmp\" \"$here/started.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.path(); }
    QString ini() const { return dir.filePath(QStringLiteral("System_Control.ini")); }
    QString startedMark() const { return dir.filePath(QStringLiteral("started.txt")); }
    QString versionup() const
    {
        return ReadIniString(QStringLiteral("upControl"), QStringLiteral("versionup"), ini());
    }

    QTemporaryDir dir;
};

void publish(const DbFixture& db, const QStringList& versions)
{
    for (const QString& v : versions)
        db.data()->exec(QStringLiteral("INSERT INTO ops_update (update_ver) VALUES ($1)"), {v});
}

QStringList expectedProgress()
{
    QStringList names{QStringLiteral("TempQuery")};
    for (int i = 1; i < 8; ++i)
        names << QStringLiteral("TempQuery%1").arg(i);
    names << QStringLiteral("Office_list") << QStringLiteral("Transactions")
          << QStringLiteral("Dep20ReportQuery");
    QStringList texts;
    for (const QString& n : names)
        texts << QStringLiteral("Loding ") + n + QStringLiteral("...");
    return texts;
}
} // namespace

class TestWelcome final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::Ok);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        TMainForm::setTerminateHookForTests({});
    }

    void newerVersion_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QString>("newer");
        QTest::newRow("nothing published") << "1.0.0" << QStringList{} << "";
        QTest::newRow("installed is the highest") << "1.0.2" << QStringList{"1.0.0", "1.0.1", "1.0.2"} << "";
        QTest::newRow("three above: the lowest")
            << "1.0.0" << QStringList{"1.1.0", "1.0.0", "1.0.2", "1.0.1"} << "1.0.1";
        QTest::newRow("no installed version") << "" << QStringList{"0.9", "1.0"} << "0.9";
        QTest::newRow("quote in the version") << "1.0'" << QStringList{"1.0'", "1.1"} << "1.1";
    }
    void newerVersion()
    {
        QFETCH(QString, installed);
        QFETCH(QStringList, published);
        QFETCH(QString, newer);
        DbFixture db;
        publish(db, published);
        QCOMPARE(StartUpWork::newerVersion(*db.data(), installed), newer);
    }

    void updateCheck_data()
    {
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QString>("apps");
        QTest::addColumn<bool>("updaterRunning");
        QTest::addColumn<StartUpWork::Update>("outcome");
        QTest::addColumn<QString>("versionup");
        QTest::newRow("current") << QStringList{"1.0.0"} << kUpdater << false << StartUpWork::Update::Current
                                 << "";
        QTest::newRow("newer: updater started") << QStringList{"1.0.3", "1.0.1", "1.0.2"} << kUpdater << false
                                                << StartUpWork::Update::UpdaterStarted << "1.0.1";
        QTest::newRow("newer: updater already running")
            << QStringList{"2.0"} << kUpdater << true << StartUpWork::Update::UpdaterRunning << "2.0";
        QTest::newRow("newer: updater missing")
            << QStringList{"2.0"} << "missing.sh" << false << StartUpWork::Update::UpdaterNotStarted << "2.0";
        QTest::newRow("newer: no updater named")
            << QStringList{"2.0"} << "" << false << StartUpWork::Update::UpdaterNotStarted << "2.0";
    }
    void updateCheck()
    {
        QFETCH(QStringList, published);
        QFETCH(QString, apps);
        QFETCH(bool, updaterRunning);
        QFETCH(StartUpWork::Update, outcome);
        QFETCH(QString, versionup);
        DbFixture db;
        ProgramDir program;
        publish(db, published);
        QLocalServer running;
        if (updaterRunning) {
            QLocalServer::removeServer(StartUpWork::kUpdaterSocket);
            QVERIFY(running.listen(StartUpWork::kUpdaterSocket));
        }

        const StartUpWork work(program.ini(), program.path());
        QCOMPARE(work.checkForUpdate(*db.data(), QStringLiteral("1.0.0"), apps), outcome);
        QCOMPARE(program.versionup(), versionup);
        if (outcome == StartUpWork::Update::UpdaterStarted) {
            QTRY_VERIFY(QFile::exists(program.startedMark()));
            QCOMPARE(readFile(program.startedMark()).trimmed(), QDir(program.path()).canonicalPath());
        } else {
            QVERIFY(!QFile::exists(program.startedMark()));
        }
    }

    void warmUpRunsEveryQueryInCreationOrder()
    {
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('Road'), ('Bridge')"));
        QStringList seen;
        StartUpWork::warmUp(*db.data(), [&](const QString& text) { seen << text; });
        QCOMPARE(seen, expectedProgress());
        // Every statement ran (its columns came back), but the warm-up keeps
        // no rows: nothing shows them, and the list reloads when it opens.
        const DbResult& list = db.data()->Transactions->result();
        QVERIFY(list.columnIndex(QStringLiteral("title_dev")) >= 0);
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(db.data()->Office_list->result().columnIndex(QStringLiteral("sig_display")) >= 0);
        QVERIFY(db.data()->Dep20ReportQuery->result().columnIndex(QStringLiteral("encode_dates")) >= 0);
        QCOMPARE(db.data()->TempQuery[3]->result().rowCount(), 0);
    }

    // Fetched with the connection, the results serve the start-up window's
    // work once, for the same data module and version only: a version
    // published in between is not seen by that work, and is by the next.
    void fetchedAheadResultsServeTheWarmUpOnce()
    {
        DbFixture db;
        publish(db, {QStringLiteral("1.0.0"), QStringLiteral("1.1.0")});
        StartUpWork::fetchAhead(*db.data(), QStringLiteral("1.0.0"));
        publish(db, {QStringLiteral("1.0.5")});
        QStringList seen;
        QCOMPARE(StartUpWork::warmUpAndFindUpdate(*db.data(), QStringLiteral("1.0.0"),
                                                  [&](const QString& t) { seen << t; }),
                 QStringLiteral("1.1.0"));
        QCOMPARE(seen, expectedProgress());
        QVERIFY(db.data()->Office_list->result().columnIndex(QStringLiteral("sig_display")) >= 0);
        QCOMPARE(StartUpWork::warmUpAndFindUpdate(*db.data(), QStringLiteral("1.0.0"), {}),
                 QStringLiteral("1.0.5"));

        StartUpWork::fetchAhead(*db.data(), QStringLiteral("1.0.0"));
        QCOMPARE(StartUpWork::warmUpAndFindUpdate(*db.data(), QStringLiteral("1.0.5"), {}),
                 QStringLiteral("1.1.0")); // another version: asked afresh
    }

    // A larger register shows the start-up window before the fetch is back:
    // its work then waits for that fetch instead of sending the statements
    // a second time, and a failed fetch leaves it to run them itself.
    void warmUpWaitsForAFetchInFlight()
    {
        DbFixture db;
        publish(db, {QStringLiteral("1.0.0"), QStringLiteral("1.1.0")});
        TDataCon& data = *db.data();
        StartUpWork::beginFetchAhead(data, QStringLiteral("1.0.0"));
        QElapsedTimer clock;
        clock.start();
        QFuture<void> fetch = QtConcurrent::run([&data] {
            QThread::msleep(300);
            StartUpWork::fetchAhead(data, QStringLiteral("1.0.0"));
        });
        QStringList seen;
        QCOMPARE(StartUpWork::warmUpAndFindUpdate(data, QStringLiteral("1.0.0"),
                                                  [&](const QString& t) { seen << t; }),
                 QStringLiteral("1.1.0"));
        QVERIFY2(clock.elapsed() >= 300, "the warm-up did not wait for the fetch in flight");
        QCOMPARE(seen, expectedProgress());
        fetch.waitForFinished();

        db.run(QStringLiteral("ALTER TABLE ops_update RENAME TO ops_update_away"));
        StartUpWork::beginFetchAhead(data, QStringLiteral("1.0.0"));
        std::atomic<bool> fetchFailed{false};
        fetch = QtConcurrent::run([&data, &fetchFailed] {
            try {
                StartUpWork::fetchAhead(data, QStringLiteral("1.0.0"));
            } catch (const DbError&) {
                fetchFailed = true;
            }
        });
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 StartUpWork::warmUpAndFindUpdate(data, QStringLiteral("1.0.0"), {}));
        fetch.waitForFinished();
        QVERIFY(fetchFailed);
        db.run(QStringLiteral("ALTER TABLE ops_update_away RENAME TO ops_update"));
        QCOMPARE(StartUpWork::warmUpAndFindUpdate(data, QStringLiteral("1.0.0"), {}),
                 QStringLiteral("1.1.0"));
    }

    // Shown modally: the progress reaches the label on this thread, the
    // update check runs, and the sign-in window opens in place of the start-up one.
    void windowLeadsToTheSignIn()
    {
        DbFixture db;
        ProgramDir program;
        publish(db, {QStringLiteral("1.0.0"), QStringLiteral("1.2.0")});
        TMainForm main;
        session().IniName = program.ini();
        db.data()->con_stat = QStringLiteral("ok");
        db.data()->currentversion = QStringLiteral("1.0.0");
        db.data()->apps = QStringLiteral("no-updater-here");

        auto* welcome = new TWelcome_forms(&main);
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        QCOMPARE(welcome->size(), QSize(333, 44));
        QCOMPARE(child<QProgressBar>(welcome, "ProgressBar1")->maximum(), 0); // marquee
        QVERIFY(welcome->windowTitle().isEmpty());
        QVERIFY(!welcome->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QStringList progress;
        connect(welcome, &TWelcome_forms::progressShown, this, [&](const QString& text) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            QCOMPARE(child<QLabel>(welcome, "sLabel1")->text(), text);
            progress << text;
        });
        QPointer<TWelcome_forms> alive(welcome);

        // The sign-in appears while the start-up window is hidden.
        bool welcomeHidden = false;
        ModalWatcher signIn;
        signIn.whenShown<TLogin_forms>([&](TLogin_forms* login) {
            welcomeHidden = alive && !alive->isVisible() && alive->query_load == QLatin1String("ok");
            login->close();
        });
        welcome->exec();

        QCOMPARE(signIn.seen(), 1);
        QVERIFY(welcomeHidden);
        QCOMPARE(progress, expectedProgress());
        QCOMPARE(program.versionup(), QStringLiteral("1.2.0"));
        QVERIFY(Msg::takeShown().isEmpty());
        QTRY_VERIFY(!alive);
    }

    void failingStatementEndsTheProgram()
    {
        DbFixture db;
        ProgramDir program;
        db.run(QStringLiteral("DROP TABLE ops_update"));
        TMainForm main;
        session().IniName = program.ini();
        db.data()->con_stat = QStringLiteral("ok");
        db.data()->currentversion = QStringLiteral("1.0.0");
        bool ended = false;
        TMainForm::setTerminateHookForTests([&] { ended = true; });

        ModalWatcher signIn;
        signIn.whenShown<TLogin_forms>([](TLogin_forms* login) { login->close(); });
        TWelcome_forms welcome(&main);
        QCOMPARE(welcome.exec(), int(QDialog::Rejected));

        QVERIFY(ended);
        QCOMPARE(signIn.seen(), 0);
        QVERIFY(!db.data()->isConnected());
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY2(shown[0].text.contains(QLatin1String("ops_update")), qPrintable(shown[0].text));
    }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
