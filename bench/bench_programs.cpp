// The program list and the year roll-over on generated chains: the list's
// reload against a bare libpq fetch of the same statement, and the roll-over
// against the same INSERT … SELECT sent bare. Each figure is the median of a
// few runs; the ratios compare like with like on whatever machine runs this.
#include "BenchSupport.h"
#include "ChainRules.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::bench::median;
using quorvel::bench::RawConn;
using quorvel::bench::rawConnect;

namespace {

constexpr int kRuns = 5;
constexpr int kChainLength = 4; // four quarter rows per chain

// Milliseconds for one statement sent bare, its whole result fetched.
double rawExec(PGconn* c, const QByteArray& sql)
{
    QElapsedTimer t;
    t.start();
    PGresult* r = PQexec(c, sql.constData());
    const double ms = t.nsecsElapsed() / 1e6;
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        qFatal("raw statement: %s", PQresultErrorMessage(r));
    PQclear(r);
    return ms;
}

// `rows` rows in chains of four quarter rows of earlier years; one chain in
// ten is completed, so it is not carried into the current year.
void fill(TDataCon& d, int rows)
{
    d.execScript(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        "(1, 'CPDO', 1, 0), (2, 'Engineering', 0, 1), (3, 'Health', 0, 1), (4, 'Social Welfare', 0, 1);"));
    d.exec(QStringLiteral(
               "INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, mode_dev, "
               "num_benef, "
               "appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, "
               "officeid, "
               "dis_status, devs_progid, exclucive_years, encode_dates) OVERRIDING SYSTEM VALUE "
               "SELECT g + 1, 2020 + (g / 4) % 5, 'Infrastructure', 'Program ' || (g / 4), 'Barangay ' || (g "
               "% 50), "
               "'By contract', (g % 500)::text, 100000 + g, 50000 + g, 25000 + g, (g % 4 + 1) || ' Quarter', "
               "date '2027-06-01', 'Remarks of quarter ' || (g % 4 + 1), 2 + (g / 4) % 3, "
               "CASE WHEN g % 4 = 3 AND (g / 4) % 10 = 0 THEN 'Completed' "
               "     WHEN g % 4 = 0 THEN 'Initial' ELSE 'Partial' END, "
               "(g / 4) * 4 + 1, make_date(EXTRACT(year FROM now())::int - 1 - (g / 4) % 3, 1, 1), now() "
               "FROM generate_series(0, $1 - 1) g"),
           {rows});
    d.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), "
                          "(SELECT max(dev_progid) FROM dev_prog))"));
}

// VACUUM goes by the simple protocol: the data module's statements are
// extended-protocol ones, which VACUUM refuses.
void resetOpenRows(PGconn* raw)
{
    rawExec(raw, "DELETE FROM dev_prog WHERE exclucive_years IS NULL");
    rawExec(raw, "VACUUM ANALYZE dev_prog");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Msg::setAutoAnswer(true, QMessageBox::No);
    std::printf("%8s %8s | %10s %10s %6s | %10s %10s %6s\n", "rows", "chains", "list ms", "libpq ms", "ratio",
                "roll ms", "bare ms", "ratio");
    for (const int rows : {1000, 10000, 100000}) {
        DbFixture db;
        TDataCon& d = *db.data();
        fill(d, rows);
        RawConn raw = rawConnect(db.settings());
        resetOpenRows(raw.get());
        session().officeid = QStringLiteral("1"); // level 1, not implementing: every row listed

        // The list: the frame's own reload (query, model, grid) against the
        // same statement fetched bare.
        TTransaction_frames frame;
        frame.resize(1200, 700);
        frame.show();
        auto* selector = frame.findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        const QByteArray listSql = (TDataCon::kTransactionsSql + ChainRules::kAllSuffix).toUtf8();
        std::vector<double> list, fetch;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            frame.onOfficeChosen();
            QCoreApplication::processEvents(); // the grid lays out and paints its first screen
            list.push_back(t.nsecsElapsed() / 1e6);
            fetch.push_back(rawExec(raw.get(), listSql));
        }
        if (frame.listModel()->rowCount() != rows || selector->currentText() != QLatin1String("View All"))
            qFatal("the list did not show every row");

        // The roll-over: in its transaction under the lock, against the
        // statement alone; the data is put back before each run.
        const QByteArray rollSql = ChainRules::kRollOverSql.toUtf8();
        std::vector<double> roll, bare;
        int added = 0;
        for (int i = 0; i < kRuns; ++i) {
            resetOpenRows(raw.get());
            QElapsedTimer t;
            t.start();
            added = ChainRules::rollOver(d);
            roll.push_back(t.nsecsElapsed() / 1e6);
            resetOpenRows(raw.get());
            bare.push_back(rawExec(raw.get(), rollSql));
        }
        const double l = median(list), f = median(fetch), r = median(roll), b = median(bare);
        std::printf("%8d %8d | %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f   (%d chains carried)\n", rows,
                    rows / kChainLength, l, f, l / f, r, b, r / b, added);
        std::fflush(stdout);
    }
    return 0;
}
