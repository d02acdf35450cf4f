// The data module when the network or the server fails at chosen moments:
// a write whose answer was lost is never done twice, a read simply runs
// again, a restarting server is waited for. The faults come from a proxy
// between the client and the test server.
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "FaultProxy.h"
#include "ReconnectNotice.h"
#include "quorvelSystem_app.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(quorvel::test::FaultProxy::Fault)

namespace {

// A client of the fixture's database whose every byte passes the proxy.
std::unique_ptr<TDataCon> throughProxy(const DbFixture& db, const FaultProxy& proxy)
{
    auto d = std::make_unique<TDataCon>();
    ConnectionSettings s = db.settings();
    s.server = QStringLiteral("127.0.0.1");
    s.port = proxy.port();
    d->connectTo(s);
    return d;
}

std::unique_ptr<FaultProxy> proxyFor(const DbFixture& db)
{
    const ConnectionSettings s = db.settings();
    return std::make_unique<FaultProxy>(s.server, s.port, 60000, 16);
}

qint64 rows(TDataCon& d, const QString& name)
{
    return d.exec(QStringLiteral("SELECT count(*) AS n FROM offices WHERE off_name = $1"), {name})
        .integer(QStringLiteral("n"));
}

} // namespace

class TestFaults final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { disableClientEncryption(); }

    // Each row cuts the connection at one moment of a write; whatever the
    // moment, the work is there exactly once and the caller hears success.
    void writeDoneExactlyOnce_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<FaultProxy::Fault>("fault");
        QTest::addColumn<QByteArray>("pattern");
        using F = FaultProxy::Fault;
        QTest::newRow("transaction, COMMIT served, reply lost")
            << true << F::DropReply << QByteArray("COMMIT");
        QTest::newRow("transaction, COMMIT served, cut at once")
            << true << F::CutAfterRequest << QByteArray("COMMIT");
        QTest::newRow("transaction, COMMIT never arrived") << true << F::DropRequest << QByteArray("COMMIT");
        QTest::newRow("transaction, INSERT reply lost")
            << true << F::DropReply << QByteArray("INSERT INTO offices");
        QTest::newRow("lone INSERT served, reply lost")
            << false << F::DropReply << QByteArray("INSERT INTO offices");
        QTest::newRow("lone INSERT, its COMMIT served, reply lost")
            << false << F::DropReply << QByteArray("COMMIT");
        QTest::newRow("lone INSERT never arrived")
            << false << F::DropRequest << QByteArray("INSERT INTO offices");
        QTest::newRow("lone UPDATE served, reply lost")
            << false << F::DropReply << QByteArray("UPDATE offices");
    }
    void writeDoneExactlyOnce()
    {
        QFETCH(bool, inTransaction);
        QFETCH(FaultProxy::Fault, fault);
        QFETCH(QByteArray, pattern);
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (off_name, oper_res) VALUES ('counter', 0)"));
        auto proxy = proxyFor(db);
        auto d = throughProxy(db, *proxy);
        proxy->arm(fault, pattern);
        const auto work = [&] {
            d->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('once')"));
            d->exec(QStringLiteral("UPDATE offices SET oper_res = oper_res + 1 WHERE off_name = 'counter'"));
        };
        if (inTransaction)
            d->transaction(work);
        else
            work();
        QVERIFY(proxy->fired());
        QCOMPARE(d->RetryCount, 1); // the loss happened and was bridged
        TDataCon& check = *db.data();
        QCOMPARE(rows(check, QStringLiteral("once")), qint64(1));
        QCOMPARE(check.exec(QStringLiteral("SELECT oper_res FROM offices WHERE off_name = 'counter'"))
                     .integer(QStringLiteral("oper_res")),
                 qint64(1));
    }

    // The old session still works on its COMMIT (a deferred check that takes
    // its time) when the connection goes: nobody can say yet whether it
    // will commit, so the caller is told so and nothing is repeated.
    void outcomeUnknownIsSaidAndNotRepeated()
    {
        DbFixture db;
        db.run(QStringLiteral(
            "CREATE FUNCTION slow_check() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_sleep(4); RETURN NULL; END $$;"
            "CREATE CONSTRAINT TRIGGER offices_slow AFTER INSERT ON offices DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION slow_check();"));
        auto proxy = proxyFor(db);
        auto d = throughProxy(db, *proxy);
        proxy->arm(FaultProxy::Fault::CutAfterRequest, "COMMIT");
        int runs = 0;
        try {
            d->transaction([&] {
                ++runs;
                d->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('maybe')"));
            });
            QFAIL("the outcome was reported as known");
        } catch (const OutcomeUnknownError& e) {
            QCOMPARE(e.text(), TDataCon::kOutcomeUnknownText);
        }
        QCOMPARE(runs, 1);
        // The old session finishes its COMMIT: the row is there once.
        QTRY_COMPARE_WITH_TIMEOUT(rows(*db.data(), QStringLiteral("maybe")), qint64(1), 10000);
        QTest::qWait(500);
        QCOMPARE(rows(*db.data(), QStringLiteral("maybe")), qint64(1));
    }

    void readRunsAgain()
    {
        DbFixture db;
        auto proxy = proxyFor(db);
        auto d = throughProxy(db, *proxy);
        proxy->arm(FaultProxy::Fault::DropReply, "SELECT 41");
        QCOMPARE(d->exec(QStringLiteral("SELECT 41 + 1 AS answer")).integer(QStringLiteral("answer")),
                 qint64(42));
        QVERIFY(proxy->fired());
        QCOMPARE(d->RetryCount, 1);
    }

    // A server that restarts refuses connections for a while: the client
    // waits for it with growing pauses and says that it is reconnecting.
    void restartIsWaitedFor_data()
    {
        QTest::addColumn<int>("downMs");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("back after 2.5 s") << 2500 << true;
        QTest::newRow("back after 6 s") << 6000 << true;
        QTest::newRow("not back within the limit") << 60000 << false;
    }
    void restartIsWaitedFor()
    {
        QFETCH(int, downMs);
        QFETCH(bool, comesBack);
        DbFixture db;
        auto proxy = proxyFor(db);
        auto d = throughProxy(db, *proxy);
        d->setReconnectLimit(comesBack ? 30000 : 3000);
        QSignalSpy ended(d.get(), &TDataCon::terminateRequested);
        QList<bool> notices;
        d->setReconnectNotice([&](bool on) { notices << on; });
        proxy->refuseFor(downMs);
        proxy->cutAll();
        QTest::qWait(100);
        QElapsedTimer t;
        t.start();
        if (comesBack) {
            QCOMPARE(d->exec(QStringLiteral("SELECT 7 AS n")).integer(QStringLiteral("n")), qint64(7));
            QVERIFY2(t.elapsed() >= downMs - 200, qPrintable(QString::number(t.elapsed())));
            QCOMPARE(ended.count(), 0);
        } else {
            QVERIFY_THROWS_EXCEPTION(ConnectionLostError, d->exec(QStringLiteral("SELECT 7")));
            QVERIFY(t.elapsed() < 10000);
            QTRY_COMPARE(ended.count(), 1);
        }
        QCOMPARE(notices, (QList<bool>{true, false}));
    }

    // In the window the wait shows: a busy cursor and the status bar's text.
    void windowShowsTheReconnect()
    {
        DbFixture db;
        QTemporaryDir dir;
        TMainForm window(nullptr, dir.filePath(QStringLiteral("System_Control.ini")));
        window.show();
        auto proxy = proxyFor(db);
        auto d = throughProxy(db, *proxy);
        QStringList seen;
        d->setReconnectNotice([&](bool on) {
            showReconnecting(on);
            const QCursor* c = QGuiApplication::overrideCursor();
            seen << QStringLiteral("%1|%2|%3")
                        .arg(on)
                        .arg(window.statusBar()->currentMessage())
                        .arg(c && c->shape() == Qt::BusyCursor);
        });
        proxy->refuseFor(1000);
        proxy->cutAll();
        QTest::qWait(100);
        QCOMPARE(d->exec(QStringLiteral("SELECT 1 AS n")).integer(QStringLiteral("n")), qint64(1));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("1|Reconnecting to the database…|1"), QStringLiteral("0||0")}));
    }

    // libpq ends a parameter at NUL: such text would be cut without a word.
    void textWithNulIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << QString::fromUtf8("name\0rest", 9);
        QTest::newRow("at the end") << QString::fromUtf8("name\0", 5);
    }
    void textWithNulIsRefused()
    {
        QFETCH(QString, text);
        DbFixture db;
        TDataCon& d = *db.data();
        try {
            d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ($1)"), {text});
            QFAIL("text with NUL was sent");
        } catch (const QuorvelError& e) {
            QVERIFY2(e.text().contains(QLatin1String("NUL character")), qPrintable(e.text()));
        }
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
                 qint64(0));
        // Text without NUL still goes as it is.
        QCOMPARE(d.exec(QStringLiteral("SELECT $1::text AS t"), {QStringLiteral("name rest")})
                     .text(QStringLiteral("t")),
                 QStringLiteral("name rest"));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
