// The report laid out as its pages are asked for: the first pages are
// final before the rest is placed, the pages come out the same whichever
// way they are laid out, the query's rows are let go once taken over, and
// the preview shows the first page of a long report before laying out the rest.
#include "DataConn.h"
#include "DbFixture.h"
#include "Dep20Report.h"
#include "Report20Rules.h"
#include "ReportDocument.h"
#include "ReportRenderer.h"
#include "ReportViewer.h"

#include <QScrollBar>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds one synthetic row whose twelve values vary with i, so that pages differ. Every fourth row
// gets a long title that can wrap. Every ninth gets a wide negative amount. Every fifth has a null
// eighth value. Every seventh has a two-line last value. Row 0 hits all four cases at once.
ReportRow row(int i)
{
    ReportRow r;
    const QString title = i % 4 == 0
                              ? QStringLiteral("Construction of the multi purpose building and drainage "
                                               "canal of Barangay %1")
                                    .arg(i)
                              : QStringLiteral("Road %1").arg(i);
    r.values = {QStringLiteral("2024"),
                QStringLiteral("Program"),
                title,
                QStringLiteral("Poblacion"),
                QStringLiteral("By Contract"),
                QStringLiteral("120"),
                i % 9 == 0 ? QStringLiteral("-9999999999999.99") : QStringLiteral("%1.50").arg(i * 1000),
                i % 5 == 0 ? QString() : QStringLiteral("1000.00"),
                QStringLiteral("-25.00"),
                QStringLiteral("3 Quarter"),
                QStringLiteral("March 2025"),
                i % 7 == 0 ? QStringLiteral("Ongoing\nsecond line") : QStringLiteral("On going")};
    return r;
}

// Rows 0 to n-1 in order, so the same n always gives identical data and two documents built
// separately can be compared page by page.
std::vector<ReportRow> rows(int n)
{
    std::vector<ReportRow> out;
    for (int i = 0; i < n; ++i)
        out.push_back(row(i));
    return out;
}

// A page as data: every row part with its place and memo lines.
QString describe(const ReportPage& page)
{
    QStringList parts;
    for (const RowFragment& p : page.rows) {
        QString s = QStringLiteral("%1@%2+%3%4")
                        .arg(p.row)
                        .arg(p.top, 0, 'f', 4)
                        .arg(p.height, 0, 'f', 4)
                        .arg(p.first ? QStringLiteral("F") : QString());
        // Each memo line range the part shows is appended as " from-to", so a different split of a
        // memo across pages changes the string.
        for (const auto& [from, to] : p.memoLines)
            s += QStringLiteral(" %1-%2").arg(from).arg(to);
        parts << s;
    }
    // Only the page that carries the summary adds its position.
    if (page.summary)
        parts << QStringLiteral("summary@%1").arg(page.summaryTop, 0, 'f', 4);
    // A page with no row parts and no summary gives an empty string.
    return parts.join(QLatin1Char('|'));
}

// Inserts office 1 and n rows named Bridge 1 to Bridge n, all in 2024 and "3 Quarter" for that
// office. It then sets the report's year, quarter and office to exactly those values, so opening
// the query is expected to select all n rows. OVERRIDING SYSTEM VALUE lets the identity column
// officeid be given explicitly, and generate_series supplies the n rows.
void fill(const DbFixture& db, int n)
{
    db.run(QStringLiteral(
               "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
               "VALUES (1, 'City Engineering Office', 0, 1);"
               "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) "
               "SELECT 'Bridge ' || g, 1, '3 Quarter', '2024-01-01', 10 * g FROM generate_series(1, %1) g")
               .arg(n));
    Report20Rules::setYearParam(QStringLiteral("2024"));
    Report20Rules::setQuarterParam(QStringLiteral("3 Quarter"));
    Report20Rules::setOfficeParam(QStringLiteral("1"));
}

} // namespace

class TestReportProgressive final : public QObject
{
    Q_OBJECT

private slots:
    void firstPagesBeforeTheRest_data()
    {
        // Exact page counts are never asserted; each case only compares the lazily laid-out
        // document against one laid out at once.
        QTest::addColumn<int>("count");
        QTest::newRow("one page") << 5;
        QTest::newRow("a few pages") << 40;
        QTest::newRow("many pages") << 600;
    }
    void firstPagesBeforeTheRest()
    {
        QFETCH(int, count);
        // The reference document: asking it for its page count is expected to lay out every row,
        // hence complete() right after.
        const ReportDocument whole(rows(count), QStringLiteral("For the Quarter Ended June 30, 2024"));
        const int pages = whole.pageCount();
        QVERIFY(whole.complete());

        // The same rows again; building the document is expected to lay out nothing yet.
        const ReportDocument lazy(rows(count), QStringLiteral("For the Quarter Ended June 30, 2024"));
        QVERIFY(!lazy.complete());
        // Asks for at least one finished page; the returned count may be larger than one, since
        // layout may go a little past the request.
        const int ready = lazy.layOutPages(1);
        QVERIFY(ready >= 1);
        if (pages > 3)
            QVERIFY2(!lazy.complete(), "the first page needed every row laid out");
        // Pages asked for one by one, then all: the same as laid out at once.
        for (int p = 0; p < pages; ++p)
            QCOMPARE(describe(lazy.page(p)), describe(whole.page(p)));
        // The count is taken only after every page was fetched one by one, so the pages must still
        // add up to the reference's count.
        QCOMPARE(lazy.pageCount(), pages);
        // Stepping by seven visits rows 0, 7, 14 and so on, which are exactly the rows whose last
        // value has two lines, so memo splitting is checked on each of them.
        for (int r = 0; r < count; r += 7) {
            QCOMPARE(lazy.row(r).texts, whole.row(r).texts);
            QCOMPARE(lazy.row(r).memos, whole.row(r).memos);
        }
    }

    void rowsFromTheResultAsFromTheRows()
    {
        DbFixture db;
        fill(db, 60);
        Report20Rules::openReportQuery();
        const DbResult result = DataCon->Dep20ReportQuery->result();
        // The same query result is turned into a document in two ways: through reportRows and
        // through fromResult, which returns a pointer. Both must give identical pages and row
        // texts.
        const ReportDocument fromRows(reportRows(result), QStringLiteral("q"));
        const auto fromResultDoc = ReportDocument::fromResult(result, QStringLiteral("q"));
        // fromResultDoc keeps the document alive for the whole test; the reference only points
        // into it.
        const ReportDocument& fromResult = *fromResultDoc;
        QCOMPARE(fromResult.pageCount(), fromRows.pageCount());
        for (int p = 0; p < fromRows.pageCount(); ++p)
            QCOMPARE(describe(fromResult.page(p)), describe(fromRows.page(p)));
        for (int r = 0; r < fromRows.rowCount(); ++r)
            QCOMPARE(fromResult.row(r).texts, fromRows.row(r).texts);
    }

    void theQueryLetsGoOfItsRows()
    {
        DbFixture db;
        fill(db, 30);
        Report20Rules::openReportQuery();
        // Before printing, the query still holds its thirty rows.
        QCOMPARE(DataCon->Dep20ReportQuery->result().rowCount(), 30);
        // The quarter line is set on what Dep20Report() returns and is read back by the next
        // print, as the later quarterLine() checks show.
        Dep20Report().ppLabel3 = QStringLiteral("For the Quarter Ended September 30, 2024");
        // PrintToDevices hands back a shared document; once it exists, the query's result is
        // expected to be empty.
        const auto first = Dep20Report().PrintToDevices();
        // The document holds the rows now; the query does not.
        QCOMPARE(DataCon->Dep20ReportQuery->result().rowCount(), 0);
        QCOMPARE(first->rowCount(), 30);
        // Asked again before the query runs again: the same rows, under the
        // quarter line in force.
        QCOMPARE(Dep20Report().PrintToDevices(), first);
        Dep20Report().ppLabel3 = QStringLiteral("For the Quarter Ended June 30, 2024");
        // A new label yields a separate document over the same thirty rows. The first document
        // keeps its own quarter line, and the rows of page 0 are placed identically under either
        // label.
        const auto relabelled = Dep20Report().PrintToDevices();
        QCOMPARE(relabelled->rowCount(), 30);
        QCOMPARE(relabelled->quarterLine(), QStringLiteral("For the Quarter Ended June 30, 2024"));
        QCOMPARE(first->quarterLine(), QStringLiteral("For the Quarter Ended September 30, 2024"));
        QCOMPARE(describe(relabelled->page(0)), describe(first->page(0)));
        // A new opening gives the new rows.
        db.run(QStringLiteral("DELETE FROM dev_prog WHERE title_dev = 'Bridge 1'"));
        Report20Rules::openReportQuery();
        QCOMPARE(Dep20Report().PrintToDevices()->rowCount(), 29);
        // Restores the default label so the following slots do not print under a quarter line set
        // here.
        Dep20Report().ppLabel3 = kQuarterLineDefault;
    }

    void previewShowsTheFirstPageFirst()
    {
        DbFixture db;
        // Three thousand rows make more than a hundred pages, so full layout visibly lags behind
        // the first paint.
        fill(db, 3000);
        Report20Rules::openReportQuery();
        ReportViewer viewer;
        viewer.resize(900, 600);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.setReport(Dep20Report().PrintToDevices());
        // A synchronous paint. Right after it, exactly one page must have been drawn while the
        // document is still incomplete.
        viewer.viewport()->repaint();
        const auto& doc = viewer.report();
        QCOMPARE(viewer.pagesDrawn(), 1);
        QVERIFY2(!doc->complete(), "every page was laid out before the first one showed");
        // The rest follows between events; then every page is there.
        QTRY_VERIFY_WITH_TIMEOUT(doc->complete(), 60000);
        QVERIFY(viewer.pageCount() > 100);
        viewer.LastPage();
        // After LastPage the page number equals the page count, so page numbers here run from 1.
        QCOMPARE(viewer.AbsolutePageNo(), viewer.pageCount());
        QVERIFY(viewer.verticalScrollBar()->maximum() > 0);
        Dep20Report().ppLabel3 = kQuarterLineDefault;
    }

    void goingToAPageLaysOutOnlyThatFar()
    {
        // The viewer is never shown, so no paint drives layout. GotoPage itself must lay out at
        // least five pages but stop well short of all 2000 rows.
        const auto doc = std::make_shared<const ReportDocument>(rows(2000), QString());
        ReportViewer viewer;
        viewer.resize(900, 600);
        viewer.setReport(doc);
        viewer.GotoPage(5);
        QCOMPARE(viewer.AbsolutePageNo(), 5);
        QVERIFY(doc->pagesReady() >= 5);
        QVERIFY(!doc->complete());
    }
};

QTEST_MAIN(TestReportProgressive)
#include "tst_report_progressive.moc"
