// The quarterly report at 1 000 and 10 000 rows: query, page layout,
// drawing of every page into a PDF, and the preview's first page.
#include "DataConn.h"
#include "DbFixture.h"
#include "ReportDocument.h"
#include "ReportRenderer.h"
#include "Report20Rules.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Figures
{
    int rows = 0;
    int pages = 0;
    double queryMs = 0;
    double layoutMs = 0;
    double drawMs = 0;
    double firstPageMs = 0;
};

Figures measure(int n)
{
    DbFixture db;
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Engineering Office', 0, 1);"
        "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, appropriation, "
        " obligation, disbursement, implement_period, estimate_comp, remark_status, officeid, exclucive_years) "
        "SELECT 2024, 'Program', CASE WHEN g % 4 = 0 THEN 'Construction of the multi purpose building and "
        " drainage canal of Barangay ' || g ELSE 'Road concreting ' || g END, 'Barangay Poblacion', "
        " 'By Contract', '1,200 households', 1234.5 * g, 1000, -25, '3 Quarter', '2025-03-01', "
        " CASE WHEN g % 7 = 0 THEN E'Ongoing, 60% complete\\nsecond line' ELSE 'On going' END, 1, '2024-01-01' "
        "FROM generate_series(1, %1) g")
               .arg(n));
    Report20Rules::setYearParam(QStringLiteral("2024"));
    Report20Rules::setQuarterParam(QStringLiteral("3 Quarter"));
    Report20Rules::setOfficeParam(QStringLiteral("1"));

    Figures f;
    f.rows = n;
    QElapsedTimer t;
    t.start();
    Report20Rules::openReportQuery();
    std::vector<ReportRow> rows = reportRows(DataCon->Dep20ReportQuery->result());
    f.queryMs = t.nsecsElapsed() / 1e6;

    t.restart();
    const ReportDocument doc(std::move(rows), QStringLiteral("For the Quarter Ended September 30, 2024"));
    f.layoutMs = t.nsecsElapsed() / 1e6;
    f.pages = doc.pageCount();

    // What the preview does before it shows anything: one page at 100 %.
    t.restart();
    {
        const double pxPerMm = 96 / 25.4;
        QImage img(int(330.201 * pxPerMm), int(215.9 * pxPerMm), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        ReportRenderer(doc).drawPage(p, 0, pxPerMm);
    }
    f.firstPageMs = f.layoutMs + t.nsecsElapsed() / 1e6;

    t.restart();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setResolution(1200);
        ReportRenderer(doc).print(writer);
    }
    f.drawMs = t.nsecsElapsed() / 1e6;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    measure(200); // warm-up: fonts, glyph caches, the server's plan cache
    std::vector<Figures> all;
    for (int n : {1000, 10000})
        all.push_back(measure(n));

    std::printf("%7s %6s %9s %10s %10s %12s %14s %14s\n", "rows", "pages", "query ms", "layout ms", "draw ms",
                "1st page ms", "layout rows/s", "draw rows/s");
    for (const Figures& f : all)
        std::printf("%7d %6d %9.1f %10.1f %10.1f %12.1f %14.0f %14.0f\n", f.rows, f.pages, f.queryMs, f.layoutMs,
                    f.drawMs, f.firstPageMs, f.rows / (f.layoutMs / 1000), f.rows / (f.drawMs / 1000));
    const Figures& a = all[0];
    const Figures& b = all[1];
    std::printf("10x the rows: layout %.1fx, drawing %.1fx the time (linear: 10x)\n", b.layoutMs / a.layoutMs,
                b.drawMs / a.drawMs);
    return 0;
}
