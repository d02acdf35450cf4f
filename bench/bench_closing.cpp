// What the lock on closed quarters costs: the year roll-over of 10 000 chains
// and a single status save, with the lock's triggers (and two quarters of
// last year closed, so every statement's rows are matched against them)
// against the same database with those triggers dropped, measured in the
// same run, alternating between the two.
#include "ChainRules.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "StatusSave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kChains = 10000;
constexpr int kRollRuns = 7;
constexpr int kSaves = 400;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

// The first quarter of last year, closed for both offices.
void closeFirstQuarter(TDataCon& d)
{
    d.exec(QStringLiteral("INSERT INTO quarter_closings (year, quarter, officeid, fingerprint) "
                          "SELECT EXTRACT(year FROM now())::int - 1, '1 Quarter', o, 'bench' "
                          "FROM unnest(ARRAY[2, 3]) o"));
}

void dropLock(TDataCon& d)
{
    for (const char* op : {"ins", "upd", "del"})
        d.exec(QStringLiteral("DROP TRIGGER dev_prog_closed_%1 ON dev_prog").arg(QLatin1String(op)));
}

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

// One status save of a "2 Quarter" row (open), not the chain's latest.
double saveOnce(TDataCon& d, int i)
{
    DataCon = &d;
    const qint64 key = 4 * (i % kChains) + 2;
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
    if (StatusSave::save(ctx, in) != SaveOutcome::Saved)
        qFatal("a status save did not go through");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DbFixture bareDb;
    TDataCon& bare = *bareDb.data();
    fill(bare);
    closeFirstQuarter(bare);
    dropLock(bare);
    bare.execScript(QStringLiteral("VACUUM ANALYZE"));
    DbFixture db;
    TDataCon& d = *db.data();
    fill(d);
    closeFirstQuarter(d);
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

    std::printf("%-34s %10s %10s %7s\n", "", "lock ms", "no lock ms", "ratio");
    const double rw = median(rollWith), ro = median(rollWithout);
    std::printf("%-34s %10.1f %10.1f %7.2f\n", "roll-over, 10 000 chains", rw, ro, rw / ro);
    const double sw = median(saveWith), so = median(saveWithout);
    std::printf("%-34s %10.2f %10.2f %7.2f\n", "status save (one row)", sw, so, sw / so);
    return 0;
}
