// What the lock on closed quarters costs: the year roll-over of 10 000 chains
// and a single status save, with the lock's triggers (and two quarters of
// last year closed, so every statement's rows are matched against them)
// against the same database with those triggers dropped, measured in the
// same run, alternating between the two.
#include "BenchSupport.h"
#include "ChainWorkload.h"
#include "DataConn.h"
#include "DbFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr int kRollRuns = 7;
constexpr int kSaves = 400;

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DbFixture bareDb;
    TDataCon& bare = *bareDb.data();
    fillChains(bare);
    closeFirstQuarter(bare);
    dropLock(bare);
    bare.execScript(QStringLiteral("VACUUM ANALYZE"));
    DbFixture db;
    TDataCon& d = *db.data();
    fillChains(d);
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
