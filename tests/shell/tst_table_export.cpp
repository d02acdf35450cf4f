// The spreadsheet writers on their own: what goes in comes back out of the
// file as a spreadsheet reads it, no text runs as a formula, and a cancel or
// an error leaves no file.

#include "ExportReadBack.h"
#include "TableExport.h"
#include "WorkProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Rows held in memory for the writers. text() uses QStringList::value, so a column past the end of
// a row reads as an empty string instead of failing.
class VectorRows final : public ExportRows
{
public:
    QVector<QStringList> rows;
    int rowCount() const override { return int(rows.size()); }
    QString text(int row, int column) const override { return rows.at(row).value(column); }
};

// Titles a spreadsheet or a naive writer gets wrong.
QStringList oddTexts()
{
    // Covers quotes, commas, a line break, every leading formula character (= + - @), leading
    // apostrophes, non-ASCII text and surrounding spaces. The 150-character entry has a quote,
    // comma and accented letter placed in its middle.
    return {
        QStringLiteral("Road \"Phase 2\" to the pier"),
        QStringLiteral("Drainage, canals, and culverts"),
        QStringLiteral("Two\nlines"),
        QStringLiteral("=1+2"),
        QStringLiteral("=HYPERLINK(\"http://example.org\",\"x\")"),
        QStringLiteral("+63 917 000 0000"),
        QStringLiteral("-5 kilometres of road"),
        QStringLiteral("@SUM(A1:A2)"),
        QStringLiteral("'=already quoted"),
        QStringLiteral("'plain apostrophe"),
        QStringLiteral("Ñandú señalización – Zürich, 東京 ✓"),
        QStringLiteral("  leading and trailing spaces  "),
        QString(150, QLatin1Char('x')).replace(70, 8, QStringLiteral("\"q\",é, ")),
        QStringLiteral("plain"),
    };
}

// The kind decides how each cell is written. Integer and Amount become numbers, Amount formatted
// "#,##0.00". MonthDate becomes a date serial formatted "mmm, yyyy". Text always stays a string.
const QVector<ExportColumn> kColumns = {
    {QStringLiteral("Budget Year"), ExportKind::Integer},
    {QStringLiteral("Title"), ExportKind::Text},
    {QStringLiteral("Appropriation"), ExportKind::Amount},
    {QStringLiteral("Estimated of Completion"), ExportKind::MonthDate},
    {QStringLiteral("Remarks"), ExportKind::Text},
};

// One row per odd text. The year is 2020+i, the amount cycles by i%3 through 1234567.89, -0.50 and
// empty, and the date is set for odd i only. Remarks take the list in reverse, so each text
// appears in both text columns. For example, i=0 gives 2020, 1234567.89, no date and remark
// "plain". The table stores a pointer to rows, so rows must outlive it.
ExportTable corpusTable(VectorRows& rows, const QString& sheet = QStringLiteral("City Health Office"))
{
    const QStringList texts = oddTexts();
    for (int i = 0; i < texts.size(); ++i)
        rows.rows << QStringList{
            QString::number(2020 + i), texts.at(i),
            i % 3 == 0 ? QStringLiteral("1234567.89") : (i % 3 == 1 ? QStringLiteral("-0.50") : QString()),
            i % 2 ? QStringLiteral("2025-03-01 00:00:00") : QString(), texts.at(texts.size() - 1 - i)};
    ExportTable t;
    t.sheetName = sheet;
    t.columns = kColumns;
    t.rows = &rows;
    t.about = {{QStringLiteral("Exported by"), QStringLiteral("tester")}, {QStringLiteral("Office"), sheet}};
    return t;
}

QStringList filesIn(const QString& dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file would be counted.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TableExportTest final : public QObject
{
    Q_OBJECT

private slots:
    void csvRoundTrip();
    void xlsxRoundTrip();
    void xlsxLayout();
    void guardIsReversible_data();
    void guardIsReversible();
    void sheetNames_data();
    void sheetNames();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void errorLeavesNoFile_data();
    void errorLeavesNoFile();
    void cancelButtonStopsWork();
    void linkIsWrittenThrough_data();
    void linkIsWrittenThrough();
};

void TableExportTest::csvRoundTrip()
{
    QTemporaryDir dir;
    VectorRows rows;
    const ExportTable table = corpusTable(rows);
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QVERIFY(writeExport(table, path));

    const CsvFile csv = readCsv(path);
    QVERIFY(csv.validUtf8);
    QVERIFY(!csv.hasBom);
    // The reader reports UTF-8 validity, a byte order mark and line endings; records must be UTF-8
    // without a BOM.
    QVERIFY2(csv.crlfOnly, "records end in CR LF");
    // One header record plus one record per row.
    QCOMPARE(csv.records.size(), rows.rows.size() + 1);
    QCOMPARE(
        csv.records.first(),
        (QStringList{QStringLiteral("Budget Year"), QStringLiteral("Title"), QStringLiteral("Appropriation"),
                     QStringLiteral("Estimated of Completion"), QStringLiteral("Remarks")}));
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QStringList& want = rows.rows.at(r);
        const QStringList& got = csv.records.at(r + 1);
        QCOMPARE(got.size(), kColumns.size());
        QCOMPARE(got.at(0), want.at(0));
        // Texts come back exactly once the guard's apostrophe is read off;
        // a text that would run as a formula does carry it in the file.
        QCOMPARE(CsvTableWriter::unguard(got.at(1)), want.at(1));
        QCOMPARE(CsvTableWriter::unguard(got.at(4)), want.at(4));
        // No raw text field may start with a formula character. left(1) of an empty field is
        // empty, and contains() finds an empty string in any string, hence the isEmpty() escape.
        for (const QString& t : {got.at(1), got.at(4)})
            QVERIFY2(!QStringLiteral("=+-@\t\r").contains(t.left(1)) || t.isEmpty(), qPrintable(t));
        // Amounts as plain numbers with a dot; dates as ISO dates.
        QCOMPARE(got.at(2), want.at(2));
        // "2025-03-01 00:00:00" must be written as the date alone.
        QCOMPARE(got.at(3), want.at(3).isEmpty() ? QString() : QStringLiteral("2025-03-01"));
    }
}

void TableExportTest::xlsxRoundTrip()
{
    QTemporaryDir dir;
    VectorRows rows;
    const ExportTable table = corpusTable(rows);
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QVERIFY(writeExport(table, path));

    const XlsxBook book = readXlsx(path);
    // The data sheet comes first, then a sheet named About.
    QCOMPARE(book.sheetNames, (QStringList{QStringLiteral("City Health Office"), QStringLiteral("About")}));
    QVERIFY2(!book.anyFormula, "no cell is a formula");
    const XlsxSheet& sheet = book.sheets.at(0);
    QCOMPARE(sheet.rowCount(), rows.rows.size() + 1);
    for (int c = 0; c < kColumns.size(); ++c)
        QCOMPARE(sheet.cell(0, c).value, kColumns.at(c).title);
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QStringList& want = rows.rows.at(r);
        // Texts are strings, identical, whatever they start with.
        for (int c : {1, 4}) {
            const XlsxCell cell = sheet.cell(r + 1, c);
            // Both an inline string and a shared string count as text cells.
            QVERIFY2(cell.type == QLatin1String("inlineStr") || cell.type == QLatin1String("s"),
                     qPrintable(cell.type));
            QCOMPARE(cell.value, want.at(c));
        }
        const XlsxCell year = sheet.cell(r + 1, 0);
        QCOMPARE(year.type, QStringLiteral("n"));
        QCOMPARE(year.value.toInt(), want.at(0).toInt());
        const XlsxCell amount = sheet.cell(r + 1, 2);
        if (want.at(2).isEmpty()) {
            QVERIFY(amount.value.isEmpty());
        } else {
            QCOMPARE(amount.type, QStringLiteral("n"));
            QCOMPARE(amount.value.toDouble(), want.at(2).toDouble());
            // Amounts are numbers carrying a grouped two-decimal format.
            QCOMPARE(book.styleOf(amount).numberFormat, QStringLiteral("#,##0.00"));
        }
        const XlsxCell date = sheet.cell(r + 1, 3);
        if (want.at(3).isEmpty()) {
            QVERIFY(date.value.isEmpty());
        } else {
            QCOMPARE(date.type, QStringLiteral("n"));
            // Dates are stored as the spreadsheet serial of the day, formatted to show month and
            // year.
            QCOMPARE(date.value.toDouble(), excelSerial(QDate(2025, 3, 1)));
            QCOMPARE(book.styleOf(date).numberFormat, QStringLiteral("mmm, yyyy"));
        }
    }
}

void TableExportTest::xlsxLayout()
{
    QTemporaryDir dir;
    VectorRows rows;
    const ExportTable table = corpusTable(rows);
    const QString path = dir.filePath(QStringLiteral("layout.xlsx"));
    QVERIFY(writeExport(table, path));
    const XlsxBook book = readXlsx(path);
    const XlsxSheet& sheet = book.sheets.at(0);
    QCOMPARE(sheet.frozenRows, 1);
    // Fourteen odd texts plus the header make "A1:E15"; E is the fifth column.
    QCOMPARE(sheet.autoFilter, QStringLiteral("A1:E%1").arg(rows.rows.size() + 1));
    for (int c = 0; c < kColumns.size(); ++c)
        QVERIFY2(book.styleOf(sheet.cell(0, c)).bold, "the header is bold");
    QVERIFY(!book.styleOf(sheet.cell(1, 1)).bold);
    // Fitted: the 150-character title makes its column wide (within the
    // cap); the year column stays narrow but shows its title.
    QCOMPARE(sheet.columnWidths.size(), kColumns.size());
    // The 150-character title widens its column to at least 50.
    QVERIFY(sheet.columnWidths.at(1) >= 50);
    // The year column fits its header but stays under 20.
    QVERIFY(sheet.columnWidths.at(0) >= QStringLiteral("Budget Year").size());
    QVERIFY(sheet.columnWidths.at(0) < 20);
    // "1,234,567.89" fits.
    QVERIFY(sheet.columnWidths.at(2) >= 12);

    // The About sheet puts each key in column A and its value in column B, one row per entry, in
    // the table's order.
    const XlsxSheet& about = book.sheets.at(1);
    QCOMPARE(about.cell(0, 0).value, QStringLiteral("Exported by"));
    QCOMPARE(about.cell(0, 1).value, QStringLiteral("tester"));
    QCOMPARE(about.cell(1, 0).value, QStringLiteral("Office"));
    QCOMPARE(about.cell(1, 1).value, QStringLiteral("City Health Office"));
}

// An apostrophe is added exactly when unguard would otherwise take one off. A leading formula
// character, tab or carriage return gets one. So does a text that is already apostrophes before a
// formula character, e.g. "'=1" becomes "''=1". A lone apostrophe before ordinary text is left as
// it is.
void TableExportTest::guardIsReversible_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("equals") << QStringLiteral("=1+2") << true;
    QTest::newRow("plus") << QStringLiteral("+1") << true;
    QTest::newRow("minus") << QStringLiteral("-1") << true;
    QTest::newRow("at") << QStringLiteral("@x") << true;
    QTest::newRow("tab") << QStringLiteral("\t=1") << true;
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << true;
    QTest::newRow("apostrophe before formula") << QStringLiteral("'=1") << true;
    QTest::newRow("two apostrophes before formula") << QStringLiteral("''+1") << true;
    QTest::newRow("apostrophe alone") << QStringLiteral("'tis") << false;
    QTest::newRow("inner equals") << QStringLiteral("a=b") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain") << QStringLiteral("Road") << false;
}

void TableExportTest::guardIsReversible()
{
    QFETCH(QString, text);
    QFETCH(bool, guarded);
    const QString written = CsvTableWriter::guard(text);
    // A text counts as guarded when the written form differs, and the only change allowed is one
    // leading apostrophe.
    QCOMPARE(written != text, guarded);
    if (guarded)
        QCOMPARE(written, QLatin1Char('\'') + text);
    // Every case must come back unchanged, guarded or not.
    QCOMPARE(CsvTableWriter::unguard(written), text);
}

void TableExportTest::sheetNames_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("City Health Office") << QStringLiteral("City Health Office");
    QTest::newRow("forbidden characters")
        << QStringLiteral("Office [A]: B*C?/D\\E") << QStringLiteral("Office _A__ B_C__D_E");
    QTest::newRow("long") << QStringLiteral("City Planning and Development Coordinator's Office")
                          << QStringLiteral("City Planning and Development C");
    QTest::newRow("apostrophes at the ends") << QStringLiteral("'Quoted'") << QStringLiteral("Quoted");
    QTest::newRow("empty") << QString() << QStringLiteral("Rows");
    QTest::newRow("reserved") << QStringLiteral("History") << QStringLiteral("History rows");
    QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("about rows");
}

void TableExportTest::sheetNames()
{
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    const QString name = XlsxTableWriter::sheetName(wanted);
    QCOMPARE(name, expected);
    QVERIFY(name.size() <= 31);
    // And the workbook takes it.
    QTemporaryDir dir;
    VectorRows rows;
    // The wanted name is also the table's Office entry, so the About sheet must not stop the data
    // sheet from getting it.
    ExportTable t = corpusTable(rows, wanted);
    const QString path = dir.filePath(QStringLiteral("s.xlsx"));
    QVERIFY(writeExport(t, path));
    QCOMPARE(readXlsx(path).sheetNames.value(0), expected);
}

void TableExportTest::cancelLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("csv") << QStringLiteral("big.csv") << false;
    QTest::newRow("xlsx") << QStringLiteral("big.xlsx") << false;
    QTest::newRow("csv over an earlier file") << QStringLiteral("big.csv") << true;
    QTest::newRow("xlsx over an earlier file") << QStringLiteral("big.xlsx") << true;
}

// The callback refuses once done reaches half of total. The writer must then report failure and
// leave either no file or the earlier file byte for byte.
void TableExportTest::cancelLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    VectorRows rows;
    for (int i = 0; i < 20000; ++i)
        rows.rows << QStringList{QStringLiteral("2024"), QStringLiteral("Title %1").arg(i),
                                 QStringLiteral("1000.00"), QStringLiteral("2025-01-01"),
                                 QStringLiteral("r")};
    ExportTable t;
    t.sheetName = QStringLiteral("All offices");
    t.columns = kColumns;
    t.rows = &rows;
    qint64 lastDone = -1;
    int calls = 0;
    // The bounds below expect done and total to count the 20000 rows. They also expect the writer
    // to report in several steps and to stop at the first refused one.
    const bool written = writeExport(t, path, [&](qint64 done, qint64 total) {
        ++calls;
        lastDone = done;
        return done < total / 2;
    });
    QVERIFY(!written);
    QVERIFY(calls > 2);
    QVERIFY(lastDone >= 10000 && lastDone < 20000);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        // Beside the earlier file nothing else may remain, so no temporary file is left over.
        QCOMPARE(filesIn(dir.path()), QStringList{name});
    } else {
        QVERIFY(filesIn(dir.path()).isEmpty());
    }
}

void TableExportTest::errorLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << QStringLiteral("out.csv");
    QTest::newRow("xlsx") << QStringLiteral("out.xlsx");
}

// Each failure throws ExportWriteError and leaves no file behind.
void TableExportTest::errorLeavesNoFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    VectorRows rows;
    const ExportTable t = corpusTable(rows);
    // A folder of that name is not replaced.
    QVERIFY(QDir(dir.path()).mkdir(name));
    QVERIFY_THROWS_EXCEPTION(ExportWriteError, writeExport(t, dir.filePath(name)));
    QVERIFY(QFileInfo(dir.filePath(name)).isDir());
    // filesIn lists files only, so the folder itself does not count; an empty list means no
    // temporary file was left.
    QCOMPARE(filesIn(dir.path()), QStringList());
    // A folder that does not exist.
    QVERIFY_THROWS_EXCEPTION(ExportWriteError, writeExport(t, dir.filePath(QStringLiteral("none/") + name)));
    // Another suffix is refused before anything is written.
    QVERIFY_THROWS_EXCEPTION(ExportWriteError, writeExport(t, dir.filePath(QStringLiteral("out.ods"))));
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TableExportTest::cancelButtonStopsWork()
{
    // The bar shows in the window; its "Cancel" ends the work with no file.
    WorkProgress::setShowDelay(0);
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.xlsx"));
    VectorRows rows;
    for (int i = 0; i < 200000; ++i)
        rows.rows << QStringList{QStringLiteral("2024"), QStringLiteral("Title %1").arg(i),
                                 QStringLiteral("1000.00"), QStringLiteral("2025-01-01"),
                                 QStringLiteral("r")};
    ExportTable t;
    t.sheetName = QStringLiteral("All offices");
    t.columns = kColumns;
    t.rows = &rows;
    bool sawPanel = false;
    bool written = true;
    {
        WorkProgress progress(&window, QStringLiteral("Exporting…"));
        // A timer can fire only while events are processed, so this relies on progress.step
        // letting events run during writeExport. It clicks the cancel button, found by object
        // name, as soon as it is visible.
        QTimer clicker;
        clicker.setInterval(10);
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto* cancel = window.findChild<QPushButton*>(QStringLiteral("workProgressCancel"));
            if (cancel && cancel->isVisible()) {
                sawPanel = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicker.stop();
            }
        });
        clicker.start();
        // Each step's return decides whether the writer goes on; after the click it must refuse.
        written = writeExport(t, path, [&](qint64 d, qint64 n) { return progress.step(d, n); });
    }
    QVERIFY(sawPanel);
    QVERIFY(!written);
    QVERIFY(filesIn(dir.path()).isEmpty());
    // Once the progress object is destroyed at the end of the block, its panel must be gone from
    // the window.
    QVERIFY(!window.findChild<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName)));
    WorkProgress::setShowDelay(500);
}

void TableExportTest::linkIsWrittenThrough_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

// A name that is a link to a file: the file it points at gets the export,
// the link stays a link, as both formats do it.
void TableExportTest::linkIsWrittenThrough()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/out.") + suffix);
    const QString link = dir.filePath(QStringLiteral("link.") + suffix);
    {
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // A symbolic link from link to real, which holds an earlier file.
    QVERIFY(QFile::link(real, link));
    VectorRows rows;
    QVERIFY(writeExport(corpusTable(rows), link));
    // The name must still be a link after the export, with the whole table written into the file
    // it points at.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(real).size() > 100);
    if (suffix == QLatin1String("csv"))
        QCOMPARE(readCsv(real).records.size(), rows.rows.size() + 1);
    else
        QCOMPARE(readXlsx(real).sheets.value(0).rowCount(), rows.rows.size() + 1);
    // The real folder holds only the replaced file, with no temporary file left beside it.
    QCOMPARE(filesIn(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("out.") + suffix});
}

QTEST_MAIN(TableExportTest)
#include "tst_table_export.moc"
