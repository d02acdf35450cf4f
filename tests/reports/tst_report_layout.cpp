// Page layout of the quarterly report from the layout result (no pixels):
// row heights, rules, page breaks, the summary block and the amount format.
#include "ReportDocument.h"
#include "ReportRenderer.h"
#include "ReportText.h"

#include <QtTest>

using namespace quorvel;

namespace {

// A row with every field set; `title` and `remark` as given.
ReportRow row(const QString& title = QStringLiteral("Road"),
              const QString& remark = QStringLiteral("On going"))
{
    ReportRow r;
    r.values = {QStringLiteral("2024"),       QStringLiteral("Program"),     title,
                QStringLiteral("Poblacion"),  QStringLiteral("By Contract"), QStringLiteral("120"),
                QStringLiteral("1234567.50"), QStringLiteral("1000.00"),     QStringLiteral("-25.00"),
                QStringLiteral("3 Quarter"),  QStringLiteral("March 2025"),  remark};
    return r;
}

std::vector<ReportRow> rows(int n, const QString& title = QStringLiteral("Road"))
{
    std::vector<ReportRow> out;
    for (int i = 0; i < n; ++i)
        out.push_back(row(title));
    return out;
}

constexpr double kTol = 0.001;

// Every memo line of every row is placed exactly once, in order, and no
// part of a row reaches into the footer.
void verifyComplete(const ReportDocument& doc)
{
    const ReportTemplate& t = doc.layout();
    std::vector<std::vector<int>> next(size_t(doc.rowCount()),
                                       std::vector<int>(doc.memoElements().size(), 0));
    std::vector<int> firstParts(size_t(doc.rowCount()), 0);
    for (const ReportPage& page : doc.pages()) {
        QVERIFY(!page.blank);
        for (const RowFragment& part : page.rows) {
            QVERIFY(part.top >= t.rowAreaTop() - kTol);
            QVERIFY2(part.top + part.height <= t.rowAreaBottom() + kTol, "a row reaches into the footer");
            if (part.first)
                ++firstParts[size_t(part.row)];
            for (size_t m = 0; m < part.memoLines.size(); ++m) {
                QCOMPARE(part.memoLines[m].first, next[size_t(part.row)][m]);
                next[size_t(part.row)][m] = part.memoLines[m].second;
            }
        }
        if (page.summary)
            QVERIFY(page.summaryTop + t.summary.height <= t.rowAreaBottom() + kTol);
    }
    for (int r = 0; r < doc.rowCount(); ++r) {
        QCOMPARE(firstParts[size_t(r)], 1);
        for (size_t m = 0; m < doc.memoElements().size(); ++m)
            QCOMPARE(next[size_t(r)][m], int(doc.row(r).memos[m].size()));
    }
    QCOMPARE(int(std::count_if(doc.pages().begin(), doc.pages().end(),
                               [](const ReportPage& p) { return p.summary; })),
             1);
    QVERIFY(doc.pages().back().summary);
}

} // namespace

class TestReportLayout final : public QObject
{
    Q_OBJECT

private slots:
    void pageGeometry()
    {
        const ReportTemplate& t = Dep20Layout();
        QCOMPARE(t.printableWidth(), 317.501);
        QCOMPARE(t.printableHeight(), 203.200);
        QVERIFY(qAbs(t.rowAreaBottom() - t.rowAreaTop() - 147.372) < kTol);
        const QPageLayout pl = reportPageLayout();
        QCOMPARE(pl.orientation(), QPageLayout::Landscape);
        QCOMPARE(pl.fullRect(QPageLayout::Point).size(), QSizeF(936, 612));
        QCOMPARE(pl.pageSize().name(), QStringLiteral("long"));
    }

    void oneRowHasTheDesignedHeight()
    {
        const ReportDocument doc(rows(1), QStringLiteral("For the Quarter Ended September 30, 2024"));
        QCOMPARE(doc.pageCount(), 1);
        const ReportPage& page = doc.page(0);
        QCOMPARE(int(page.rows.size()), 1);
        QCOMPARE(page.rows[0].top, 49.213);
        QVERIFY(qAbs(page.rows[0].height - 6.085) < kTol);
        QVERIFY(page.summary);
        QVERIFY(qAbs(page.summaryTop - (49.213 + 6.085)) < kTol);
    }

    void threeLineTitleGrowsTheRow()
    {
        const QString title = QStringLiteral("Construction of the multi purpose building "
                                             "and drainage canal of Barangay");
        const ReportDocument doc(rows(1, title), {});
        const size_t titleSlot = 1; // specific_loc, title_dev, ... in the template's order
        QCOMPARE(doc.layout().detail.elements[size_t(doc.memoElements()[titleSlot])].text,
                 QStringLiteral("title_dev"));
        QCOMPARE(int(doc.row(0).memos[titleSlot].size()), 3);
        const RowFragment& part = doc.page(0).rows[0];
        const double expected = 0.529 + 3 * doc.memoLineSpacing() + 1.327;
        QVERIFY2(qAbs(part.height - expected) < kTol, qPrintable(QString::number(part.height)));
        QVERIFY(part.height > 6.085);

        // Thirteen column rules run over the row's full height, the bottom
        // rule lies 0.267 mm above its bottom edge.
        const auto lines = ReportRenderer::detailRules(doc, part);
        const double bottom = part.top + part.height;
        QSet<int> fullColumns;
        int horizontal = 0;
        for (const QLineF& l : lines) {
            if (l.y1() == l.y2()) {
                ++horizontal;
                QVERIFY(qAbs(l.y1() - (bottom - 0.267)) < kTol);
                QVERIFY(l.x1() < 0 && l.x2() > 318);
                continue;
            }
            QVERIFY(qAbs(l.y2() - bottom) < kTol);
            if (l.y1() <= part.top + kTol)
                fullColumns.insert(int(std::lround(l.x1() * 10)));
        }
        QCOMPARE(horizontal, 1);
        QCOMPARE(fullColumns.size(), 13);
    }

    void labelsKeepTheirAlignmentPoint()
    {
        const ReportTemplate& t = Dep20Layout();
        // Every quarter line with a year is wider than its designed box; it
        // prints whole, centred on x 161.661.
        const QRectF quarter = ReportRenderer::labelRect(
            *t.find(QStringLiteral("ppLabel3")), QStringLiteral("For the Quarter Ended September 30, 2024"));
        QVERIFY(quarter.width() > 42.333);
        QVERIFY(qAbs(quarter.center().x() - 161.661) < kTol);
        // A left-aligned label keeps its left edge whatever its width.
        const ReportElement& mayor = *t.find(QStringLiteral("ppLabel52"));
        const QRectF r = ReportRenderer::labelRect(mayor, mayor.text);
        QCOMPARE(r.left(), 182.034);
    }

    void largeAmountsPrintEveryDigit()
    {
        const ReportElement& e = *Dep20Layout().find(QStringLiteral("ppDBText4"));
        QCOMPARE(ReportRenderer::fieldFontSize(e, QStringLiteral("1,234,567.50")), 8.0);
        const QString largest =
            formatAmount(QStringLiteral("-9999999999999.99"), QLocale(QStringLiteral("en_US")));
        const double pt = ReportRenderer::fieldFontSize(e, largest);
        QVERIFY(pt < 8);
        QVERIFY(pt > 4);
        QVERIFY(ReportFontMetrics(pt, false).width(largest) <= e.width);
        // Other field texts keep their size and are cut at the box.
        const ReportElement& type = *Dep20Layout().find(QStringLiteral("ppDBText2"));
        QCOMPARE(ReportRenderer::fieldFontSize(type, QString(45, QLatin1Char('W'))), 8.0);
    }

    void summaryMovesToANewPage()
    {
        // 13 one-line rows leave 147.372 - 13 * 6.085 = 68.267 mm < 71.967.
        const ReportDocument doc(rows(13), {});
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(int(doc.page(0).rows.size()), 13);
        QVERIFY(!doc.page(0).summary);
        QVERIFY(doc.page(1).rows.empty());
        QVERIFY(doc.page(1).summary);
        QCOMPARE(doc.page(1).summaryTop, 49.213);
        verifyComplete(doc);

        // 12 rows leave 74.352 mm: the block stays on the page.
        const ReportDocument fits(rows(12), {});
        QCOMPARE(fits.pageCount(), 1);
        QVERIFY(fits.page(0).summary);
    }

    void rowsContinueBelowTheHeaderOfTheNextPage()
    {
        const ReportDocument doc(rows(100), QStringLiteral("For the Quarter Ended March 31, 2024"));
        // 24 rows of 6.085 mm fit in 147.372 mm.
        QCOMPARE(int(doc.page(0).rows.size()), 24);
        QVERIFY(doc.pageCount() >= 5);
        for (const ReportPage& page : doc.pages()) {
            QVERIFY(!page.blank); // every page carries the header
            if (!page.rows.empty())
                QCOMPARE(page.rows.front().top, 49.213);
        }
        verifyComplete(doc);
    }

    void noRowsIsOneBlankPage()
    {
        const ReportDocument doc({}, QStringLiteral("For the Quarter Ended"));
        QCOMPARE(doc.pageCount(), 1);
        QVERIFY(doc.page(0).blank);
        QVERIFY(doc.page(0).rows.empty());
        QVERIFY(!doc.page(0).summary);
    }

    void badInputLaysOut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("remark");
        QTest::newRow("200 characters") << QString(150, QLatin1Char('T')).replace(7, 1, QLatin1Char(' '))
                                        << QStringLiteral("word ").repeated(40);
        QTest::newRow("one long word")
            << QStringLiteral("Supercalifragilisticexpialidociousandevenlongerthanthat")
            << QString(200, QLatin1Char('x'));
        QTest::newRow("line breaks") << QStringLiteral("first\r\nsecond\n\nfourth")
                                     << QStringLiteral("a\n").repeated(100);
        QTest::newRow("taller than a page") << QStringLiteral("t") << QStringLiteral("\n").repeated(199);
        QTest::newRow("empty and null") << QString(QLatin1String("")) << QString();
    }
    void badInputLaysOut()
    {
        QFETCH(QString, title);
        QFETCH(QString, remark);
        std::vector<ReportRow> in = rows(30);
        for (int i = 0; i < 30; i += 3)
            in[size_t(i)] = row(title, remark);
        const ReportDocument doc(std::move(in), {});
        verifyComplete(doc);
    }

    void longWordIsBrokenWithoutLoss()
    {
        const ReportFontMetrics fm(8, false);
        const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
        const QStringList lines = wrapMemo(QStringLiteral("a ") + word + QStringLiteral(" b"), fm, 20);
        QVERIFY(lines.size() >= 3);
        for (const QString& l : lines)
            QVERIFY(fm.width(l) <= 20 + kTol);
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')),
                 QStringLiteral("a") + word + QStringLiteral("b"));
    }

    void memoWrapsAtWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("null") << QString() << QStringList{};
        QTest::newRow("empty") << QString(QLatin1String("")) << QStringList{QString()};
        QTest::newRow("empty lines kept") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("words") << QStringLiteral("alpha beta gamma delta epsilon zeta eta theta")
                               << QStringList{"alpha beta gamma", "delta epsilon zeta", "eta theta"};
    }
    void memoWrapsAtWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const ReportFontMetrics fm(8, false);
        // The box is as wide as the widest expected line plus a little.
        const QStringList widest = {"alpha beta gamma", "delta epsilon zeta", "eta theta"};
        double width = 0;
        for (const QString& l : widest)
            width = std::max(width, fm.width(l) + 0.2);
        QCOMPARE(wrapMemo(text, fm, width), lines);
    }

    void amountFormat_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("printed");
        QTest::newRow("grouped") << "1234567.5"
                                 << "en_US"
                                 << "1,234,567.50";
        QTest::newRow("negative") << "-25"
                                  << "en_US"
                                  << "-25.00";
        QTest::newRow("zero") << "0.00"
                              << "en_US"
                              << "0.00";
        QTest::newRow("null") << QString() << "en_US" << QString();
        QTest::newRow("rounds half up") << "0.995"
                                        << "en_US"
                                        << "1.00";
        QTest::newRow("rounds carry") << "999.999"
                                      << "en_US"
                                      << "1,000.00";
        QTest::newRow("negative rounding to zero") << "-0.001"
                                                   << "en_US"
                                                   << "0.00";
        QTest::newRow("largest numeric(15,2)") << "9999999999999.99"
                                               << "en_US"
                                               << "9,999,999,999,999.99";
        QTest::newRow("large negative") << "-1234567890123.45"
                                        << "en_US"
                                        << "-1,234,567,890,123.45";
        QTest::newRow("C locale groups too") << "1234.5"
                                             << "C"
                                             << "1,234.50";
        QTest::newRow("German separators") << "1234567.5"
                                           << "de_DE"
                                           << "1.234.567,50";
    }
    void amountFormat()
    {
        QFETCH(QString, value);
        QFETCH(QString, locale);
        QFETCH(QString, printed);
        QCOMPARE(formatAmount(value, QLocale(locale)), printed);
    }

    void amountsAndNullsInTheRow()
    {
        ReportRow r = row();
        r.values[7] = QString(); // obligation null
        const ReportDocument doc({r}, {}, QLocale(QStringLiteral("en_US")));
        QStringList texts;
        for (size_t f = 0; f < doc.fieldElements().size(); ++f)
            texts << doc.layout().detail.elements[size_t(doc.fieldElements()[f])].text + QLatin1Char('=') +
                         doc.row(0).texts[f];
        QVERIFY2(texts.contains(QStringLiteral("appropriation=1,234,567.50")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("obligation=")));
        QVERIFY(texts.contains(QStringLiteral("disbursement=-25.00")));
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
