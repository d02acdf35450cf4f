// What the change history costs: the year roll-over of 10 000 chains and a
// single status save, each with the history (and notice) triggers and
// without them, measured in the same run by switching the triggers off and
// on between runs. Also the time from another client's commit until this
// client hears of it, and the list's reload that follows.
#include "ChainRules.h"
#include "ChangeFeed.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Session.h"
#include "StatusSave.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kChains = 10000;
constexpr int kRollRuns = 7;
constexpr int kSaves = 400;

const char* const kTables[] = {"dev_prog", "offices", "end_user"};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline database: the same schema with the history triggers dropped.
void dropHistory(TDataCon& d)
{
    for (const char* t : kTables)
        for (const char* op : {"ins", "upd", "del"})
            d.exec(
                QStringLiteral("DROP TRIGGER %1_history_%2 ON %1").arg(QLatin1String(t), QLatin1String(op)));
}

// Chains of four quarter rows of last year, none finished: the roll-over
// carries every one.
void fill(TDataCon& d)
{
    d.execScript(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        "(1, 'CPDO', 1, 0), (2, 'Engineering', 0, 1), (3, 'Health', 0, 1);"));
    d.exec(QStringLiteral(
               "INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, mode_dev, "
               "num_benef, appropriation, obligation, disbursement, implement_period, estimate_comp, "
               "remark_status, officeid, dis_status, devs_progid, exclucive_years, encode_dates) "
               "OVERRIDING SYSTEM VALUE "
               "SELECT g + 1, 2025, 'Infrastructure', 'Program ' || (g / 4), 'Barangay ' || (g % 50), "
               "'Contract', (g % 500)::text, 100000 + g, 50000 + g, 25000 + g, (g % 4 + 1) || ' Quarter', "
               "date '2027-06-01', 'Remarks of quarter ' || (g % 4 + 1), 2 + (g / 4) % 2, "
               "CASE WHEN g % 4 = 0 THEN 'Initial' ELSE 'Partial' END, (g / 4) * 4 + 1, "
               "make_date(EXTRACT(year FROM now())::int - 1, 1, 1), now() "
               "FROM generate_series(0, $1 - 1) g"),
           {kChains * 4});
    d.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), "
                          "(SELECT max(dev_progid) FROM dev_prog))"));
}

// The open rows go without a trace, so every run starts alike.
void resetOpenRows(TDataCon& d)
{
    d.exec(QStringLiteral("SET session_replication_role = replica"));
    d.exec(QStringLiteral("DELETE FROM dev_prog WHERE exclucive_years IS NULL"));
    d.exec(QStringLiteral("SET session_replication_role = origin"));
    d.execScript(QStringLiteral("VACUUM ANALYZE dev_prog"));
}

double rollOnce(TDataCon& d)
{
    resetOpenRows(d);
    QElapsedTimer t;
    t.start();
    const int added = ChainRules::rollOver(d);
    const double ms = t.nsecsElapsed() / 1e6;
    if (added != kChains)
        qFatal("the roll-over carried %d chains", added);
    return ms;
}

// One status save of a quarter row that is not the chain's latest: the
// row's update in its transaction, nothing carried forward.
double saveOnce(TDataCon& d, int i)
{
    DataCon = &d;
    const qint64 key = 4 * (i % kChains) + 2; // a "2 Quarter" row
    StatusContext ctx;
    ctx.ex_years = QStringLiteral("2025");
    ctx.ids = QString::number(key);
    ctx.sub_ids = QString::number(key - 1);
    ctx.years = ctx.ex_years;
    ctx.check_year = QStringLiteral("2025-01-01");
    StatusInput in;
    in.num_benef = QString::number(100 + i);
    in.year = QStringLiteral("2026");
    in.quarter = QStringLiteral("2 Quarter");
    in.month = 1 + i % 12;
    in.status = i % 2 ? QStringLiteral("Partial") : QStringLiteral("Initial");
    in.mechanism = QStringLiteral("Contract");
    in.remarks = QStringLiteral("Save %1").arg(i);
    QElapsedTimer t;
    t.start();
    StatusSave::save(ctx, in);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Two databases of one cluster, filled alike; the baseline's history
    // triggers are dropped. Runs alternate between them, so load on the
    // machine falls on both alike.
    DbFixture bareDb;
    TDataCon& bare = *bareDb.data();
    fill(bare);
    dropHistory(bare);
    bare.execScript(QStringLiteral("VACUUM ANALYZE"));
    DbFixture db;
    TDataCon& d = *db.data();
    fill(d);
    d.execScript(QStringLiteral("VACUUM ANALYZE"));

    std::vector<double> rollWith, rollWithout;
    for (int i = 0; i < kRollRuns; ++i) {
        rollWith.push_back(rollOnce(d));
        rollWithout.push_back(rollOnce(bare));
    }
    resetOpenRows(d);
    resetOpenRows(bare);

    std::vector<double> saveWith, saveWithout;
    for (int i = 0; i < kSaves; ++i) {
        saveWith.push_back(saveOnce(d, i));
        saveWithout.push_back(saveOnce(bare, i));
    }
    DataCon = &d;

    std::printf("%-34s %10s %10s %7s\n", "", "with ms", "without ms", "ratio");
    const double rw = median(rollWith), ro = median(rollWithout);
    std::printf("%-34s %10.1f %10.1f %7.2f\n", "roll-over, 10 000 chains", rw, ro, rw / ro);
    const double sw = median(saveWith), so = median(saveWithout);
    std::printf("%-34s %10.2f %10.2f %7.2f\n", "status save (one row)", sw, so, sw / so);

    // Another client's commit until this client's open program list shows
    // it: the notice, the gathering, and the list's reload of all 40 000
    // rows ("View All") with the selection and scroll position put back.
    d.exec(QStringLiteral("UPDATE offices SET implementor_off = 0 WHERE officeid = 1"));
    session().officeid = QStringLiteral("1");
    TTransaction_frames frame;
    frame.resize(1200, 700);
    frame.show();
    QCoreApplication::processEvents();
    auto writer = db.connectAnother();
    ChangeFeed* feed = ChangeFeed::of(d);
    std::vector<double> heard, shown, reload;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        double heardAt = 0, reportedAt = 0;
        QEventLoop loop;
        const auto c1 = QObject::connect(&d, &TDataCon::notified, [&] {
            if (heardAt == 0)
                heardAt = t.nsecsElapsed() / 1e6;
        });
        // The frame's own handler runs first (connected earlier); then the list is current.
        const auto c2 = QObject::connect(feed, &ChangeFeed::changed, &loop, [&] {
            reportedAt = t.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, [&] { qFatal("no notice within 5 s"); });
        const QString text = QStringLiteral("Bench %1").arg(i);
        t.start();
        writer->exec(QStringLiteral("UPDATE dev_prog SET remark_status = $1 WHERE dev_progid = 1"), {text});
        loop.exec();
        QCoreApplication::processEvents(); // the grid paints
        const double done = t.nsecsElapsed() / 1e6;
        if (frame.listModel()->fieldText(0, QStringLiteral("remark_status")) != text)
            qFatal("the list did not show the change");
        heard.push_back(heardAt);
        shown.push_back(done);
        QElapsedTimer r;
        r.start();
        d.Transactions->open();
        QCoreApplication::processEvents();
        reload.push_back(r.nsecsElapsed() / 1e6);
        Q_UNUSED(reportedAt);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
    }
    std::printf("%-34s %10.1f\n", "commit -> notice heard", median(heard));
    std::printf("%-34s %10.1f   (notices gathered for %d ms)\n", "commit -> open list shows it",
                median(shown), ChangeFeed::kGatherMs);
    std::printf("%-34s %10.1f   (%d rows)\n", "of which the list's reload", median(reload),
                frame.listModel()->rowCount());
    return 0;
}
