// What the rights cost: the program list, a status save and the year
// roll-over at 100 000 rows, as a person under their own login (row
// security, the rights trigger, the definer functions) against the same work
// as the administrator, whom none of them holds back; the same database,
// alternating between the two, medians of each.
#include "BenchSupport.h"
#include "ChainRules.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "SaveOutcome.h"
#include "StatusSave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr int kChains = 25000; // four quarter rows each: 100 000 rows
constexpr int kListRuns = 9;
constexpr int kSaves = 300;
constexpr int kRollRuns = 5;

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
    d.execScript(QStringLiteral("VACUUM ANALYZE"));
}

// The whole list as the program list opens it for "View All".
double listOnce(TDataCon& d)
{
    QElapsedTimer t;
    t.start();
    const DbResult r = d.exec(TDataCon::kTransactionsSql + ChainRules::kAllSuffix);
    const double ms = t.nsecsElapsed() / 1e6;
    if (r.rowCount() < kChains * 4)
        qFatal("the list held %d rows", r.rowCount());
    return ms;
}

// A status save of a "2 Quarter" row of office 2 (the person's own).
double saveOnce(TDataCon& d, int i)
{
    DataCon = &d;
    const qint64 chain = 2 * (i % (kChains / 2)); // chains of office 2
    const qint64 key = 4 * chain + 2;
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

void resetOpenRows(TDataCon& admin)
{
    admin.exec(QStringLiteral("SET session_replication_role = replica"));
    admin.exec(QStringLiteral("DELETE FROM dev_prog WHERE exclucive_years IS NULL"));
    admin.exec(QStringLiteral("SET session_replication_role = origin"));
    admin.execScript(QStringLiteral("VACUUM ANALYZE dev_prog"));
}

double rollOnce(TDataCon& admin, TDataCon& d)
{
    resetOpenRows(admin);
    QElapsedTimer t;
    t.start();
    const int added = ChainRules::rollOver(d);
    const double ms = t.nsecsElapsed() / 1e6;
    if (added != kChains)
        qFatal("the roll-over carried %d chains", added);
    return ms;
}

void line(const char* what, const std::vector<double>& person, const std::vector<double>& owner)
{
    const double p = median(person), o = median(owner);
    std::printf("%-36s %10.2f %10.2f %7.2f\n", what, p, o, p / o);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DbFixture db;
    TDataCon& admin = db.admin();
    fill(admin);
    const auto person = db.connectAs(db.addPerson(QStringLiteral("clerk"), 2));

    std::vector<double> listPerson, listOwner;
    for (int i = 0; i < kListRuns; ++i) {
        listPerson.push_back(listOnce(*person));
        listOwner.push_back(listOnce(admin));
    }
    std::vector<double> savePerson, saveOwner;
    for (int i = 0; i < kSaves; ++i) {
        savePerson.push_back(saveOnce(*person, i));
        saveOwner.push_back(saveOnce(admin, i + kSaves));
    }
    std::vector<double> rollPerson, rollOwner;
    for (int i = 0; i < kRollRuns; ++i) {
        rollPerson.push_back(rollOnce(admin, *person));
        rollOwner.push_back(rollOnce(admin, admin));
    }
    DataCon = &admin;

    std::printf("%-36s %10s %10s %7s\n", "100 000 rows", "person ms", "owner ms", "ratio");
    line("program list, every row", listPerson, listOwner);
    line("status save (one row)", savePerson, saveOwner);
    line("roll-over, 25 000 chains", rollPerson, rollOwner);
    return 0;
}
