#pragma once
// The workload the trigger benchmarks share: 10 000 unfinished chains of four
// quarter rows of last year, the year roll-over that carries every one, and
// a single status save of a quarter row that is not its chain's latest.
#include "ChainRules.h"
#include "DataConn.h"
#include "SaveOutcome.h"
#include "StatusSave.h"

#include <QElapsedTimer>

namespace quorvel::bench {

constexpr int kChains = 10000;

// Chains of four quarter rows of last year, none finished: the roll-over
// carries every one.
inline void fillChains(TDataCon& d)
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
inline void resetOpenRows(TDataCon& d)
{
    d.exec(QStringLiteral("SET session_replication_role = replica"));
    d.exec(QStringLiteral("DELETE FROM dev_prog WHERE exclucive_years IS NULL"));
    d.exec(QStringLiteral("SET session_replication_role = origin"));
    d.execScript(QStringLiteral("VACUUM ANALYZE dev_prog"));
}

// One roll-over from a reset table; its time in ms.
inline double rollOnce(TDataCon& d)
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

// One status save of a "2 Quarter" row: the row's update in its
// transaction, nothing carried forward; its time in ms.
inline double saveOnce(TDataCon& d, int i)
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

} // namespace quorvel::bench
