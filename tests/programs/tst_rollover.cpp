// The year roll-over: which chains get an open row, what it copies, and that
// clients rolling over at the same moment give each chain one open row.
#include "ChainRules.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "ProgramRows.h"

#include <QThread>
#include <QtTest>
#include <exception>
#include <thread>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kOpenRows =
    QStringLiteral("SELECT count(*) FROM dev_prog WHERE devs_progid = $1 AND exclucive_years IS NULL");

// A chain of two quarter rows in a year `yearsBack` before the current one.
qint64 addOldChain(TDataCon& d, int yearsBack, const QString& lastStatus = QStringLiteral("Partial"))
{
    const qint64 head = addHead(d, {{"bud_year", 2020},
                                    {"title_dev", "Farm-to-market road"},
                                    {"type_dev", "Infrastructure"},
                                    {"dis_status", "Initial"},
                                    {"remark_status", "first remarks"},
                                    {"estimate_comp", "2026-06-01"},
                                    {"officeid", 3},
                                    {"implement_period", "3 Quarter"},
                                    {"appropriation", 1000},
                                    {"exclucive_years", yearDate(yearsBack)}});
    addRow(d, {{"bud_year", 2020},
               {"title_dev", "Farm-to-market road (later)"},
               {"dis_status", lastStatus},
               {"remark_status", "later remarks"},
               {"officeid", 3},
               {"implement_period", "4 Quarter"},
               {"devs_progid", head},
               {"exclucive_years", yearDate(yearsBack)}});
    return head;
}

} // namespace

class TestRollOver final : public QObject
{
    Q_OBJECT

private slots:
    void oldChainGetsOneOpenRowCopiedFromItsFirstRow()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 head = addOldChain(d, 1);

        QCOMPARE(ChainRules::rollOver(d), 1);
        const DbResult r = d.exec(QStringLiteral("SELECT * FROM dev_prog WHERE devs_progid = $1 AND "
                                                 "exclucive_years IS NULL"),
                                  {head});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(QStringLiteral("title_dev")), QStringLiteral("Farm-to-market road"));
        QCOMPARE(r.text(QStringLiteral("dis_status")), QStringLiteral("Initial"));
        QCOMPARE(r.text(QStringLiteral("remark_status")), QStringLiteral("first remarks"));
        QCOMPARE(r.text(QStringLiteral("type_dev")), QStringLiteral("Infrastructure"));
        QCOMPARE(r.integer(QStringLiteral("officeid")), qint64(3));
        QCOMPARE(r.value(0, QStringLiteral("estimate_comp")).toDateTime().date(), QDate(2026, 6, 1));
        for (const char* empty :
             {"implement_period", "appropriation", "obligation", "disbursement", "encode_dates"})
            QVERIFY2(r.isNull(QLatin1String(empty)), empty);
        QVERIFY(r.integer(QStringLiteral("dev_progid")) > head);

        // The chain now has an open row: opening the list again adds nothing.
        QCOMPARE(ChainRules::rollOver(d), 0);
        QCOMPARE(count(d, kOpenRows, {head}), qint64(1));
    }

    void chainsThatGetNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("completed") << "completed";
        QTest::newRow("COMPLETED, other case") << "COMPLETED";
        QTest::newRow("open row without status") << "open";
        QTest::newRow("row in the current year") << "current";
        QTest::newRow("new row without chain id") << "new";
    }
    void chainsThatGetNothing()
    {
        QFETCH(QString, setup);
        DbFixture db;
        TDataCon& d = *db.data();
        if (setup == QLatin1String("new")) {
            addRow(d, {{"title_dev", "Never saved"}, {"officeid", 3}});
        } else if (setup == QLatin1String("completed") || setup == QLatin1String("COMPLETED")) {
            addOldChain(d, 1, setup);
        } else {
            const qint64 head = addOldChain(d, 1);
            if (setup == QLatin1String("open"))
                addRow(d, {{"title_dev", "open"}, {"devs_progid", head}});
            else
                addRow(d, {{"title_dev", "this year"},
                           {"devs_progid", head},
                           {"implement_period", "1 Quarter"},
                           {"exclucive_years", yearDate(0, 3)}});
        }
        const qint64 before = count(d, QStringLiteral("SELECT count(*) FROM dev_prog"));
        QCOMPARE(ChainRules::rollOver(d), 0);
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), before);
    }

    void strayRowWithoutChainIdDoesNotStopOthers()
    {
        // A completed row or a current-year row without chain id once made
        // "not in (…)" unknown for every chain; the other chains still roll.
        DbFixture db;
        TDataCon& d = *db.data();
        addRow(d, {{"title_dev", "stray"}, {"dis_status", "Completed"}, {"exclucive_years", yearDate(0)}});
        const qint64 a = addOldChain(d, 1);
        const qint64 b = addOldChain(d, 3);
        QCOMPARE(ChainRules::rollOver(d), 2);
        QCOMPARE(count(d, kOpenRows, {a}), qint64(1));
        QCOMPARE(count(d, kOpenRows, {b}), qint64(1));
    }

    void chainWithoutItsFirstRowGetsNothing()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 head = addOldChain(d, 1);
        d.exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {head});
        QCOMPARE(ChainRules::rollOver(d), 0);
    }

    void twoClientsAtOnceGiveOneOpenRowEach()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        QList<qint64> heads;
        for (int i = 0; i < 50; ++i)
            heads << addOldChain(d, 1 + i % 3);
        std::unique_ptr<TDataCon> first = db.connectAnother();
        std::unique_ptr<TDataCon> second = db.connectAnother();

        int addedFirst = -1;
        int addedSecond = -1;
        std::exception_ptr secondFailed;
        std::thread other;
        bool secondWaited = false;
        first->transaction([&] {
            addedFirst = ChainRules::rollOver(*first); // its transaction stays open
            other = std::thread([&] {
                try {
                    addedSecond = ChainRules::rollOver(*second);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
            // The second client must be waiting for the first one's lock
            // before the first commits.
            for (int i = 0; i < 1000 && !secondWaited; ++i) {
                secondWaited =
                    count(d, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                            "AND NOT granted")) == 1;
                if (!secondWaited)
                    QThread::msleep(10);
            }
        });
        other.join();
        if (secondFailed)
            std::rethrow_exception(secondFailed);
        QVERIFY(secondWaited);
        QCOMPARE(addedFirst, 50);
        QCOMPARE(addedSecond, 0);
        for (qint64 head : heads)
            QCOMPARE(count(d, kOpenRows, {head}), qint64(1));
    }
};

QTEST_MAIN(TestRollOver)
#include "tst_rollover.moc"
