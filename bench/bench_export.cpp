// Exporting the program list: the list's rows of every office to .xlsx and
// .csv through the export (the list statement through the data module, the
// column widths fitted over every row, the formula guard, number and date
// cells, the About sheet, progress, the file staged and renamed), against a
// plain loop that sends the same statement bare through libpq and writes
// the same cells (libxlsxwriter in its constant-memory mode, or one fwrite
// per row). Each run is a process of its own, so its peak memory is its own.
#include "BenchSupport.h"
#include "ChainRules.h"
#include "DbFixture.h"
#include "ProgramListExport.h"
#include "TableExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <xlsxwriter.h>

using namespace quorvel;
using namespace quorvel::bench;
using namespace quorvel::test;

namespace {

constexpr int kRuns = 3;

// Values vary by g: every fourth title holds a comma and quotes, other titles divisible by 9 start
// with "=", and every seventh remark holds a newline. The CSV quoting and the export's cell
// handling both meet such values. Offices alternate between 1 and 2.
void fill(const DbFixture& db, int rows)
{
    // Without the change history's triggers: the benchmark measures the
    // export, not the filling.
    db.run(
        QStringLiteral(
            "SET session_replication_role = replica;"
            "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
            "VALUES (1, 'City Engineering Office', 0, 1), (2, 'City Health Office', 0, 1);"
            "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, "
            " appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, "
            " officeid, exclucive_years, devs_progid, dis_status) "
            "SELECT 2024, 'Program', CASE WHEN g % 4 = 0 THEN 'Construction of the multi purpose building, "
            " \"phase ' || g || '\", drainage canal' WHEN g % 9 = 0 THEN '=Road ' || g "
            " ELSE 'Road concreting ' || g END, 'Barangay Poblacion', 'By Contract', '1,200 households', "
            " 1234.5 * g, 1000 + g, -25, CASE WHEN g % 3 = 0 THEN '2 Quarter' ELSE '3 Quarter' END, "
            " '2025-03-01', CASE WHEN g % 7 = 0 THEN E'Ongoing, 60% complete\\nsecond line' ELSE 'On going' "
            "END, 1 + g % 2, '2024-01-01', g, 'Partial' FROM generate_series(1, %1) g;"
            "SET session_replication_role = origin;")
            .arg(rows));
    // Fresh statistics let the list statement be planned for the rows just added.
    db.run(QStringLiteral("ANALYZE dev_prog"));
}

// The plain loop's statement: the transaction list statement and the all-offices suffix, joined by
// a newline.
QString listSql()
{
    return TDataCon::kTransactionsSql + QLatin1Char('\n') + ChainRules::kAllSuffix;
}

// --- children ---------------------------------------------------------------

int childExport(const QString& db, const QString& file)
{
    TDataCon con;
    con.connectTo(serverSettings(db));
    DataCon = &con;
    // The connection is made before this, so its memory sits in the base. The peak is reset so
    // that VmHWM afterwards is this run's peak alone, and kb is peak minus base, e.g. 95 000 − 40
    // 000 = 55 000 kB.
    const long base = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer t;
    t.start();
    const DbResult rows = ProgramListExport::load(con, {});
    // holder lives until the function returns, so whatever table() puts in it outlives
    // writeExport.
    std::unique_ptr<ExportRows> holder;
    const ExportTable table = ProgramListExport::table(
        rows, holder, {}, {}, {{QStringLiteral("Exported by"), QStringLiteral("bench")}});
    // The progress callback always answers true, so the export is never asked to stop.
    if (!writeExport(table, file, [](qint64, qint64) { return true; }))
        qFatal("export cancelled");
    const double ms = t.nsecsElapsed() / 1e6;
    report({{QStringLiteral("ms"), ms},
            {QStringLiteral("kb"), double(statusKb("VmHWM") - base)},
            {QStringLiteral("rows"), double(rows.rowCount())},
            {QStringLiteral("bytes"), double(QFileInfo(file).size())}});
    return 0;
}

// The plain loop: the same fields, the same cells, nothing else.
int childPlain(const QString& db, const QString& file)
{
    // Connecting comes before the base reading and the timer, as in childExport, so both children
    // measure the same span.
    RawConn raw = rawConnect(serverSettings(db));
    const long base = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer t;
    t.start();
    const QByteArray sql = listSql().toUtf8();
    PGresult* res = PQexec(raw.get(), sql.constData());
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        qFatal("plain query: %s", PQerrorMessage(raw.get()));
    const QStringList& fields = ProgramListExport::fields();
    // Result column numbers in the order of fields(), so cell c of each row is the field at
    // position c.
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(PQfnumber(res, f.toUtf8().constData()));
    const int rows = PQntuples(res);
    const bool csv = file.endsWith(QLatin1String(".csv"));
    if (csv) {
        FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
        std::string line;
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c)
                    line += ',';
                const char* v = PQgetvalue(res, r, columns[c]);
                // A value holding a comma, quote, CR or LF is quoted with its quotes doubled: a"b
                // becomes "a""b". A null arrives as an empty string.
                if (std::strpbrk(v, ",\"\n\r")) {
                    line += '"';
                    for (const char* p = v; *p; ++p) {
                        if (*p == '"')
                            line += '"';
                        line += *p;
                    }
                    line += '"';
                } else {
                    line += v;
                }
            }
            // Each row ends with CRLF and goes out in one fwrite.
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), out);
        }
        std::fclose(out);
    } else {
        lxw_workbook_options options = {};
        // In constant-memory mode libxlsxwriter flushes each row when the next begins, so cells
        // must come in row order, as this loop writes them.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "All offices");
        lxw_format* amount = workbook_add_format(wb);
        format_set_num_format(amount, "#,##0.00");
        lxw_format* month = workbook_add_format(wb);
        format_set_num_format(month, "mmm, yyyy");
        for (int r = 0; r < rows; ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                // A null leaves its cell empty rather than holding an empty string.
                if (PQgetisnull(res, r, columns[c]))
                    continue;
                const char* v = PQgetvalue(res, r, columns[c]);
                const auto row = lxw_row_t(r + 1);
                const auto col = lxw_col_t(c);
                // Cell types go by position in fields(): 0 is a number, 6 to 8 are amounts with a
                // thousands format, 10 is a date, and the rest are text.
                if (c == 0) {
                    worksheet_write_number(ws, row, col, std::atof(v), nullptr);
                } else if (c >= 6 && c <= 8) {
                    worksheet_write_number(ws, row, col, std::atof(v), amount);
                } else if (c == 10) {
                    // The text is read as YYYY-MM-DD: "2025-03-01" gives year 2025 from offset 0,
                    // month 3 from offset 5 and day 1 from offset 8, shown as "Mar, 2025".
                    lxw_datetime d = {std::atoi(v), std::atoi(v + 5), std::atoi(v + 8), 0, 0, 0};
                    worksheet_write_datetime(ws, row, col, &d, month);
                } else {
                    worksheet_write_string(ws, row, col, v, nullptr);
                }
            }
        }
        workbook_close(wb);
    }
    // The result is freed before the clock stops and the peak is read.
    PQclear(res);
    const double ms = t.nsecsElapsed() / 1e6;
    report({{QStringLiteral("ms"), ms},
            {QStringLiteral("kb"), double(statusKb("VmHWM") - base)},
            {QStringLiteral("rows"), double(rows)},
            {QStringLiteral("bytes"), double(QFileInfo(file).size())}});
    return 0;
}

struct Figures
{
    double ms = 0;
    double kb = 0;
};

// Each run is a fresh process with a 600 s limit; ms and kb take their medians separately, so the
// two can come from different runs.
Figures medianOf(const QStringList& args)
{
    std::vector<double> ms, kb;
    for (int i = 0; i < kRuns; ++i) {
        const auto r = runChild(args, 600000);
        ms.push_back(r.value(QStringLiteral("ms")));
        kb.push_back(r.value(QStringLiteral("kb")));
    }
    return {median(ms), median(kb)};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode takes --child, the mode, the database name and the output file; an unknown mode
    // exits with 2, which runChild treats as failure.
    if (args.value(1) == QLatin1String("--child")) {
        if (args.value(2) == QLatin1String("export"))
            return childExport(args.value(3), args.value(4));
        if (args.value(2) == QLatin1String("plain"))
            return childPlain(args.value(3), args.value(4));
        return 2;
    }

    std::printf("program list export, every office (median of %d, each run a process of its own):\n", kRuns);
    std::printf("  %8s %6s | %10s %10s %6s | %12s %12s\n", "rows", "format", "export ms", "plain ms", "ratio",
                "export KB", "plain KB");
    double worstRatio = 0;
    QMap<QString, double> extraKb; // format -> (export - plain) KB at each size, for the growth check
    QMap<QString, double> extraSmall;
    // Each size gets a fresh database and temporary directory; export and plain write differently
    // named files there, each overwritten by every run.
    for (const int rows : {10000, 100000}) {
        DbFixture db;
        fill(db, rows);
        QTemporaryDir dir;
        for (const char* format : {"xlsx", "csv"}) {
            const QString suffix = QString::fromLatin1(format);
            const Figures e =
                medianOf({QStringLiteral("export"), db.name(), dir.filePath(QStringLiteral("e.") + suffix)});
            const Figures p =
                medianOf({QStringLiteral("plain"), db.name(), dir.filePath(QStringLiteral("p.") + suffix)});
            // Only the 100 000-row ratios feed worstRatio, which keeps the larger of the two
            // formats.
            const double ratio = e.ms / p.ms;
            if (rows == 100000)
                worstRatio = std::max(worstRatio, ratio);
            (rows == 100000 ? extraKb : extraSmall)[suffix] = e.kb - p.kb;
            std::printf("  %8d %6s | %10.1f %10.1f %5.2fx | %12.0f %12.0f\n", rows, format, e.ms, p.ms, ratio,
                        e.kb, p.kb);
        }
    }
    std::printf("memory of the export beyond the plain loop (the rows themselves are held by both):\n");
    for (const char* format : {"xlsx", "csv"}) {
        const QString f = QString::fromLatin1(format);
        std::printf("  %-5s %8.0f KB at 10 000 rows, %8.0f KB at 100 000 rows\n", format, extraSmall.value(f),
                    extraKb.value(f));
    }
    std::printf("targets (ratio to the target; at most 1.00 meets it):\n");
    // The second figure is the ratio over 1.5: 1.8x prints 1.20 and misses the target, while 1.2x
    // prints 0.80.
    std::printf("  time against the plain loop, 100 000 rows  %.2fx (target 1.5x)  %.2f\n", worstRatio,
                worstRatio / 1.5);
    return 0;
}
