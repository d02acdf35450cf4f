// The quarterly report against a plain program that draws the same texts at
// the same places with QPdfWriter (fetching the same rows bare through
// libpq, measuring nothing, placing nothing), at 10 000 rows; and the
// preview's first page of a 100 000-row report. Each run is a child process
// of its own, so its peak memory is its own; the report and the plain
// program run in turns and the medians are compared.
#include "BenchSupport.h"
#include "DbFixture.h"
#include "Dep20Report.h"
#include "Report20Rules.h"
#include "ReportDocument.h"
#include "ReportPdf.h"
#include "ReportRenderer.h"
#include "ReportText.h"
#include "ReportViewer.h"
#include "SealPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWindow>
#include <map>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kPreviewRows = 100000;
constexpr int kRuns = 3;
constexpr double kTimeTarget = 1.5;     // times the plain program
constexpr double kMemoryTargetKb = 1.5; // per row
constexpr double kFirstPageTargetMs = 150;
const QString kYear = QStringLiteral("2024");
const QString kQuarter = QStringLiteral("3 Quarter");
const QString kCaption = QStringLiteral("For the Quarter Ended September 30, 2024");

// Rows of realistic length: every fourth title takes three lines, every
// seventh remark two; office 1 holds `rows`, office 2 `previewRows`, and
// rows of other quarters lie between them.
void fill(const DbFixture& db, int rows, int previewRows)
{
    db.run(
        QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
            "VALUES (1, 'City Engineering Office', 0, 1), (2, 'City Health Office', 0, 1);"
            "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, "
            " appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, "
            " officeid, exclucive_years) "
            "SELECT 2024, 'Program', CASE WHEN g % 4 = 0 THEN 'Construction of the multi purpose building "
            " and drainage canal of Barangay ' || g ELSE 'Road concreting ' || g END, 'Barangay Poblacion', "
            " 'By Contract', '1,200 households', 1234.5 * g, 1000 + g, -25, "
            " CASE WHEN g % 3 = 0 THEN '2 Quarter' ELSE '3 Quarter' END, '2025-03-01', "
            " CASE WHEN g % 7 = 0 THEN E'Ongoing, 60% complete\\nsecond line' ELSE 'On going' END, "
            " CASE WHEN g <= %1 * 3 / 2 THEN 1 ELSE 2 END, '2024-01-01' "
            "FROM generate_series(1, %1 * 3 / 2 + %2 * 3 / 2) g;")
            .arg(rows)
            .arg(previewRows));
    db.run(QStringLiteral("ANALYZE dev_prog"));
}

// ---------------------------------------------------------------------------
// What the plain program draws: per page, texts with their font and
// position, lines and the seal, in the report's drawing units.

struct Item
{
    qint8 kind = 0;  // 0 text, 1 line, 2 seal, 3 text cut at a box
    qint16 font = 0; // tenths of a point; negative: bold
    QPointF at;
    QString text;
    QLineF line;
    QRectF rect;
};
using Page = std::vector<Item>;

QDataStream& operator<<(QDataStream& s, const Item& i)
{
    return s << i.kind << i.font << i.at << i.text << i.line << i.rect;
}
QDataStream& operator>>(QDataStream& s, Item& i)
{
    return s >> i.kind >> i.font >> i.at >> i.text >> i.line >> i.rect;
}

qint16 fontKey(double pt, bool bold)
{
    const auto tenths = qint16(std::lround(pt * 10));
    return bold ? qint16(-tenths) : tenths;
}

void bandItems(const ReportDocument& doc, const ReportBand& band, double top, Page& out)
{
    constexpr double u = kUnitsPerMm;
    for (int i = 0; i < int(band.elements.size()); ++i) {
        const ReportElement& e = band.elements[size_t(i)];
        Item it;
        if (e.kind == ElementKind::Label) {
            it.kind = 0;
            it.font = fontKey(e.fontPt, e.bold);
            it.at = QPointF(doc.labelLeft(band, i) * u,
                            (top + e.top + reportMetrics(e.fontPt, e.bold).ascent()) * u);
            it.text = doc.labelText(e);
        } else if (e.kind == ElementKind::Image) {
            it.kind = 2;
            it.rect = QRectF(e.left * u, (top + e.top) * u, e.width * u, e.height * u);
        } else if (e.kind == ElementKind::Rule) {
            it.kind = 1;
            const double t = top + e.top, b = top + e.top + e.height;
            const double x = e.edge == RuleEdge::Right ? e.left + e.width : e.left;
            it.line = e.edge == RuleEdge::Top ? QLineF(e.left * u, t * u, (e.left + e.width) * u, t * u)
                                              : QLineF(x * u, t * u, x * u, b * u);
        } else {
            continue;
        }
        out.push_back(std::move(it));
    }
}

std::vector<Page> displayList(const ReportDocument& doc)
{
    constexpr double u = kUnitsPerMm;
    const auto& elements = doc.layout().detail.elements;
    std::vector<int> memoSlot(doc.fieldElements().size(), -1);
    for (size_t f = 0; f < doc.fieldElements().size(); ++f)
        for (size_t m = 0; m < doc.memoElements().size(); ++m)
            if (doc.memoElements()[m] == doc.fieldElements()[f])
                memoSlot[f] = int(m);
    std::vector<Page> pages;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage& page = doc.page(p);
        Page out;
        if (!page.blank)
            bandItems(doc, doc.layout().header, 0, out);
        for (const RowFragment& part : page.rows) {
            for (const QLineF& l : ReportRenderer::detailRules(doc, part)) {
                Item it;
                it.kind = 1;
                it.line = QLineF(l.p1() * u, l.p2() * u);
                out.push_back(std::move(it));
            }
            const auto placed = doc.placedTexts(part.row);
            for (const PlacedText* t = placed.begin; t != placed.end; ++t) {
                const ReportElement& e = elements[size_t(doc.fieldElements()[t->field])];
                double y = part.top + e.top;
                const int slot = memoSlot[t->field];
                if (slot >= 0) {
                    const auto [from, to] = part.memoLines[size_t(slot)];
                    if (t->line < from || t->line >= to)
                        continue;
                    y += (t->line - from) * doc.memoLineSpacing();
                } else if (!part.first) {
                    continue;
                }
                const ReportFont& f = doc.font(t->font);
                Item it;
                it.kind = (t->font & PlacedText::kClipped) ? 3 : 0;
                it.font = fontKey(f.pointSize, f.bold);
                it.at = QPointF(t->left(e) * u, (y + f.ascent) * u);
                it.text = placed.text->mid(qsizetype(t->start), qsizetype(t->length));
                it.rect = QRectF(e.left * u, (part.top + e.top) * u, e.width * u, e.height * u);
                out.push_back(std::move(it));
            }
        }
        if (page.summary)
            bandItems(doc, doc.layout().summary, page.summaryTop, out);
        pages.push_back(std::move(out));
    }
    return pages;
}

// The plain program's drawing: the same painter set-up as the report's.
void drawPlain(const std::vector<Page>& pages, QPdfWriter& writer)
{
    writer.setPageLayout(reportPageLayout());
    QPainter p(&writer);
    const double scale = writer.logicalDpiX() / 25.4 / kUnitsPerMm;
    const double margin = Dep20Layout().margin * kUnitsPerMm;
    std::map<qint16, QFont> fonts;
    bool first = true;
    for (const Page& page : pages) {
        if (!first)
            writer.newPage();
        first = false;
        p.save();
        p.scale(scale, scale);
        p.translate(margin, margin);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        QPen pen(Qt::black);
        pen.setWidthF(0.75 * 25.4 / 72.0 * kUnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        for (const Item& it : page) {
            switch (it.kind) {
            case 1:
                p.drawLine(it.line);
                break;
            case 2:
                p.drawImage(it.rect, citySeal());
                break;
            default: {
                auto f = fonts.find(it.font);
                if (f == fonts.end())
                    f = fonts.emplace(it.font, reportFont(std::abs(it.font) / 10.0, it.font < 0)).first;
                p.setFont(f->second);
                if (it.kind == 3) {
                    p.save();
                    p.setClipRect(it.rect, Qt::IntersectClip);
                    p.drawText(it.at, it.text);
                    p.restore();
                } else {
                    p.drawText(it.at, it.text);
                }
            }
            }
        }
        p.restore();
    }
}

// Fonts, glyph caches and the PDF machinery loaded before anything is
// measured, the same way in both programs.
void warmUp()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    QPainter p(&writer);
    for (const double pt : {7.0, 8.0, 9.0, 11.0})
        for (const bool bold : {false, true}) {
            p.setFont(reportFont(pt, bold));
            p.drawText(QPointF(100, 100), QStringLiteral("Warm-up 0123456789 (a)"));
            reportMetrics(pt, bold).width(QStringLiteral("Warm-up"));
        }
    p.drawImage(QRectF(0, 0, 100, 100), citySeal());
}

void setParams(const QString& officeid)
{
    Report20Rules::setYearParam(kYear);
    Report20Rules::setQuarterParam(kQuarter);
    Report20Rules::setOfficeParam(officeid);
}

// --- children ---------------------------------------------------------------

int childReport(const QString& db, const QString& pdf)
{
    TDataCon con;
    con.connectTo(serverSettings(db));
    DataCon = &con;
    setParams(QStringLiteral("1"));
    warmUp();
    const long base = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer t;
    t.start();
    Report20Rules::openReportQuery();
    Dep20Report().ppLabel3 = kCaption;
    const auto doc = Dep20Report().PrintToDevices();
    writeReportPdf(*doc, pdf);
    const double ms = t.nsecsElapsed() / 1e6;
    report({{QStringLiteral("ms"), ms},
            {QStringLiteral("kb"), double(statusKb("VmHWM") - base)},
            {QStringLiteral("rows"), double(doc->rowCount())},
            {QStringLiteral("pages"), double(doc->pageCount())}});
    return 0;
}

int childPlain(const QString& db, const QString& pdf, const QString& listFile)
{
    std::vector<Page> pages;
    {
        QFile f(listFile);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no display list");
        QDataStream in(&f);
        quint32 n = 0;
        in >> n;
        pages.resize(n);
        for (Page& page : pages) {
            quint32 items = 0;
            in >> items;
            page.resize(items);
            for (Item& it : page)
                in >> it;
        }
    }
    RawConn raw = rawConnect(serverSettings(db));
    QStringList names;
    const QByteArray sql = bindNamedParameters(TDataCon::kDep20ReportSql, &names).toUtf8();
    std::vector<QByteArray> texts;
    for (const QString& n : names)
        texts.push_back(n == QLatin1String("officeid") ? QByteArray("1")
                        : n == QLatin1String("value")  ? QByteArray("2024-01-01")
                                                       : kQuarter.toUtf8());
    std::vector<const char*> values;
    for (const QByteArray& v : texts)
        values.push_back(v.constData());
    PQclear(PQexec(raw.get(), "set enable_sort to off; set jit to off"));
    warmUp();
    const long base = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer t;
    t.start();
    // A plain program keeps its rows while it draws them.
    PGresult* rows = PQexecParams(raw.get(), sql.constData(), int(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
    if (PQresultStatus(rows) != PGRES_TUPLES_OK)
        qFatal("plain query: %s", PQresultErrorMessage(rows));
    {
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(pdf));
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        drawPlain(pages, writer);
    }
    const int n = PQntuples(rows);
    PQclear(rows);
    const double ms = t.nsecsElapsed() / 1e6;
    report({{QStringLiteral("ms"), ms},
            {QStringLiteral("kb"), double(statusKb("VmHWM") - base)},
            {QStringLiteral("rows"), double(n)}});
    return 0;
}

int childPreview(const QString& db)
{
    TDataCon con;
    con.connectTo(serverSettings(db));
    DataCon = &con;
    setParams(QStringLiteral("2"));
    warmUp();
    // The preview is up when the rows arrive (the office is chosen in it).
    ReportViewer viewer;
    viewer.resize(1200, 800);
    viewer.show();
    while (!viewer.windowHandle() || !viewer.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer t;
    t.start();
    Report20Rules::openReportQuery();
    const double queryMs = t.nsecsElapsed() / 1e6;
    // From the rows' arrival to the first page on the screen.
    t.restart();
    Dep20Report().ppLabel3 = kCaption;
    viewer.setReport(Dep20Report().PrintToDevices());
    viewer.viewport()->repaint();
    const double firstMs = t.nsecsElapsed() / 1e6;
    if (viewer.pagesDrawn() < 1)
        qFatal("the preview drew no page");
    // The rest is laid out between events while the first page shows.
    const auto& doc = viewer.report();
    while (!doc->complete())
        QCoreApplication::processEvents();
    const double allMs = t.nsecsElapsed() / 1e6;
    report({{QStringLiteral("query"), queryMs},
            {QStringLiteral("first"), firstMs},
            {QStringLiteral("all"), allMs},
            {QStringLiteral("rows"), double(doc->rowCount())},
            {QStringLiteral("pages"), double(doc->pageCount())}});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child")) {
        const QString mode = args.value(2);
        if (mode == QLatin1String("report"))
            return childReport(args.value(3), args.value(4));
        if (mode == QLatin1String("plain"))
            return childPlain(args.value(3), args.value(4), args.value(5));
        if (mode == QLatin1String("preview"))
            return childPreview(args.value(3));
        return 2;
    }

    DbFixture db;
    fill(db, kRows, kPreviewRows);
    QTemporaryDir dir;
    const QString listFile = dir.filePath(QStringLiteral("display.list"));
    {
        // Where the plain program draws: the report's own places, written
        // out before anything is measured.
        setParams(QStringLiteral("1"));
        Report20Rules::openReportQuery();
        Dep20Report().ppLabel3 = kCaption;
        const auto doc = Dep20Report().PrintToDevices();
        const std::vector<Page> pages = displayList(*doc);
        QFile f(listFile);
        f.open(QIODevice::WriteOnly);
        QDataStream out(&f);
        out << quint32(pages.size());
        for (const Page& page : pages) {
            out << quint32(page.size());
            for (const Item& it : page)
                out << it;
        }
    }

    std::vector<double> reportMs, plainMs, reportKb, plainKb;
    int rows = 0, pages = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto r = runChild({QStringLiteral("report"), db.name(), dir.filePath(QStringLiteral("r.pdf"))});
        const auto p =
            runChild({QStringLiteral("plain"), db.name(), dir.filePath(QStringLiteral("p.pdf")), listFile});
        reportMs.push_back(r.value(QStringLiteral("ms")));
        reportKb.push_back(r.value(QStringLiteral("kb")));
        plainMs.push_back(p.value(QStringLiteral("ms")));
        plainKb.push_back(p.value(QStringLiteral("kb")));
        rows = int(r.value(QStringLiteral("rows")));
        pages = int(r.value(QStringLiteral("pages")));
    }
    const auto preview = runChild({QStringLiteral("preview"), db.name()});

    const double rMs = median(reportMs), pMs = median(plainMs);
    const double rKbRow = median(reportKb) / rows, pKbRow = median(plainKb) / rows;
    std::printf("report to PDF, %d rows, %d pages (median of %d, each run a process of its own):\n", rows,
                pages, kRuns);
    std::printf("  %-28s %10s %14s\n", "", "ms", "KB per row");
    std::printf("  %-28s %10.1f %14.2f\n", "report (query, layout, PDF)", rMs, rKbRow);
    std::printf("  %-28s %10.1f %14.2f\n", "plain QPdfWriter program", pMs, pKbRow);
    std::printf("preview of %d rows (%d pages): query %.1f ms; first page %.1f ms after the rows "
                "arrived; all pages laid out after %.1f ms\n",
                int(preview.value(QStringLiteral("rows"))), int(preview.value(QStringLiteral("pages"))),
                preview.value(QStringLiteral("query")), preview.value(QStringLiteral("first")),
                preview.value(QStringLiteral("all")));
    std::printf("targets (ratio to the target; at most 1.00 meets it):\n");
    std::printf("  time against the plain program  %5.2fx  (target %.1fx)   %5.2f\n", rMs / pMs, kTimeTarget,
                rMs / pMs / kTimeTarget);
    std::printf("  memory per row                 %5.2f KB (target %.1f KB)  %5.2f\n", rKbRow,
                kMemoryTargetKb, rKbRow / kMemoryTargetKb);
    std::printf("  first preview page             %5.1f ms (target %.0f ms)  %5.2f\n",
                preview.value(QStringLiteral("first")), kFirstPageTargetMs,
                preview.value(QStringLiteral("first")) / kFirstPageTargetMs);
    return 0;
}
