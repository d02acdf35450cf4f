// The program list's export: the rows shown (office choice and title search
// in force) come back out of the .xlsx and .csv files exactly as the
// database holds them, in the grid's columns; Ctrl+E asks for the file; a
// cancelled export leaves no file.
#include "DataConn.h"
#include "DbFixture.h"
#include "ExportReadBack.h"
#include "FormTest.h"
#include "ModalHelper.h"
#include "ProgramListExport.h"
#include "ProgramRows.h"
#include "Session.h"
#include "TableExport.h"
#include "TransactionListModel.h"
#include "TransactionOp_Form.h"
#include "Transaction_frame.h"
#include "WorkProgress.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QStringList kTitles = {
    QStringLiteral("Road \"Phase 2\" to the pier"),
    QStringLiteral("Road, drainage, and culverts"),
    QStringLiteral("Road works\nsecond line"),
    QStringLiteral("=1+2"),
    QStringLiteral("+63 hotline"),
    QStringLiteral("-5 km of road"),
    QStringLiteral("@SUM(A1:A2)"),
    QStringLiteral("Señalización Ñandú – 東京 ✓"),
    QString(150, QLatin1Char('T')).replace(60, 10, QStringLiteral(",\"x\"\n'=é ")),
};

// The list's columns as the database holds them: what each file must give back.
const QStringList kFields = {
    QStringLiteral("bud_year"),         QStringLiteral("type_dev"),      QStringLiteral("title_dev"),
    QStringLiteral("specific_loc"),     QStringLiteral("mode_dev"),      QStringLiteral("num_benef"),
    QStringLiteral("appropriation"),    QStringLiteral("obligation"),    QStringLiteral("disbursement"),
    QStringLiteral("implement_period"), QStringLiteral("estimate_comp"), QStringLiteral("remark_status")};

struct Setup
{
    qint64 health = 0;
    qint64 engineering = 0;
};

Setup fill(DbFixture& db)
{
    TDataCon& d = db.admin();
    Setup s;
    s.health = addOffice(d, QStringLiteral("City Health Office"), 0, 1);
    s.engineering = addOffice(d, QStringLiteral("Engineering: Roads [North]"), 0, 1);
    const qint64 own = addOffice(d, QStringLiteral("CPDO"), 1, 0);
    for (int i = 0; i < kTitles.size(); ++i) {
        addRow(d, {{"bud_year", 2020 + i},
                   {"type_dev", i % 2 ? QStringLiteral("Project") : QStringLiteral("=Program")},
                   {"title_dev", kTitles.at(i)},
                   {"specific_loc", kTitles.at(kTitles.size() - 1 - i)},
                   {"mode_dev", QStringLiteral("By contract")},
                   {"num_benef", QStringLiteral("1,200 families")},
                   {"appropriation", i % 3 ? QVariant(QStringLiteral("1234567.89")) : QVariant()},
                   {"obligation", QStringLiteral("%1.50").arg(i * 1000)},
                   {"disbursement", QStringLiteral("0.05")},
                   {"implement_period", QStringLiteral("3 Quarter")},
                   {"estimate_comp",
                    i % 2 ? QVariant(QStringLiteral("2025-%1-01").arg(i + 1, 2, 10, QLatin1Char('0')))
                          : QVariant()},
                   {"remark_status", QStringLiteral("@remark %1").arg(i)},
                   {"officeid", i % 3 == 2 ? s.engineering : s.health}});
    }
    db.signInAs(own, QStringLiteral("María O'Brien"));
    return s;
}

// The rows the list must have exported, read straight from the table.
DbResult expectedRows(TDataCon& d, const QString& where, const QVariantList& params)
{
    return d.exec(QStringLiteral("SELECT %1 FROM dev_prog %2 ORDER BY dev_progid")
                      .arg(kFields.join(QLatin1Char(',')), where),
                  params);
}

QStringList gridTitles()
{
    return {QStringLiteral("Budget Year"),
            QStringLiteral("Type"),
            QStringLiteral("Title"),
            QStringLiteral("Location"),
            QStringLiteral("Mechanism"),
            QStringLiteral("Number of Beneficiaries"),
            QStringLiteral("Appropriation"),
            QStringLiteral("Obligation"),
            QStringLiteral("Disbursement"),
            QStringLiteral("Implementation Period"),
            QStringLiteral("Estimated of Completion"),
            QStringLiteral("Remarks")};
}

bool isAmount(int c)
{
    return c >= 6 && c <= 8;
}

void compareCsv(const QString& path, const DbResult& want)
{
    const CsvFile csv = readCsv(path);
    QVERIFY(csv.validUtf8);
    QVERIFY(csv.crlfOnly);
    QCOMPARE(csv.records.value(0), gridTitles());
    QCOMPARE(csv.records.size(), want.rowCount() + 1);
    for (int r = 0; r < want.rowCount(); ++r) {
        const QStringList& got = csv.records.at(r + 1);
        QCOMPARE(got.size(), kFields.size());
        for (int c = 0; c < kFields.size(); ++c) {
            const QString db = want.text(r, c);
            if (kFields.at(c) == QLatin1String("estimate_comp"))
                QCOMPARE(got.at(c), db.left(10));
            else if (isAmount(c) || c == 0)
                QCOMPARE(got.at(c), db);
            else
                QCOMPARE(CsvTableWriter::unguard(got.at(c)), db);
        }
    }
}

void compareXlsx(const QString& path, const DbResult& want, const QString& sheetName)
{
    const XlsxBook book = readXlsx(path);
    QCOMPARE(book.sheetNames, (QStringList{sheetName, QStringLiteral("About")}));
    QVERIFY(!book.anyFormula);
    const XlsxSheet& sheet = book.sheets.at(0);
    for (int c = 0; c < kFields.size(); ++c)
        QCOMPARE(sheet.cell(0, c).value, gridTitles().at(c));
    QCOMPARE(sheet.rowCount(), want.rowCount() + 1);
    for (int r = 0; r < want.rowCount(); ++r) {
        for (int c = 0; c < kFields.size(); ++c) {
            const XlsxCell cell = sheet.cell(r + 1, c);
            const QString db = want.text(r, c);
            if (db.isEmpty()) {
                QVERIFY(cell.value.isEmpty());
            } else if (kFields.at(c) == QLatin1String("estimate_comp")) {
                QCOMPARE(cell.type, QStringLiteral("n"));
                QCOMPARE(cell.value.toDouble(), excelSerial(QDate::fromString(db.left(10), Qt::ISODate)));
                QCOMPARE(book.styleOf(cell).numberFormat, QStringLiteral("mmm, yyyy"));
            } else if (isAmount(c)) {
                QCOMPARE(cell.type, QStringLiteral("n"));
                QCOMPARE(cell.value.toDouble(), db.toDouble());
                QCOMPARE(book.styleOf(cell).numberFormat, QStringLiteral("#,##0.00"));
            } else if (c == 0) {
                QCOMPARE(cell.type, QStringLiteral("n"));
                QCOMPARE(cell.value, db);
            } else {
                QVERIFY(cell.type == QLatin1String("inlineStr") || cell.type == QLatin1String("s"));
                QCOMPARE(cell.value, db);
            }
        }
    }
}

QString aboutValue(const XlsxBook& book, const QString& key)
{
    const XlsxSheet& about = book.sheets.value(1);
    for (int r = 0; r < about.rowCount(); ++r)
        if (about.cell(r, 0).value == key)
            return about.cell(r, 1).value;
    return QStringLiteral("<missing>");
}

} // namespace

class TestListExport final : public FormTest
{
    Q_OBJECT

    TTransactionOp_Forms* m_chooser = nullptr;

private slots:
    void initTestCase()
    {
        m_chooser = new TTransactionOp_Forms;
        TransactionOp_Forms = m_chooser;
    }
    void cleanupTestCase()
    {
        TransactionOp_Forms = nullptr;
        delete m_chooser;
    }

    void exportsRowsShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("office"); // empty: "View All"
        QTest::addColumn<QString>("search");
        for (const char* format : {"xlsx", "csv"}) {
            QTest::addRow("%s all offices", format) << format << QString() << QString();
            QTest::addRow("%s one office", format)
                << format << QStringLiteral("City Health Office") << QString();
            QTest::addRow("%s odd office name", format)
                << format << QStringLiteral("Engineering: Roads [North]") << QString();
            QTest::addRow("%s all offices searched", format) << format << QString() << QStringLiteral("road");
            QTest::addRow("%s one office searched", format)
                << format << QStringLiteral("City Health Office") << QStringLiteral("Road");
        }
    }
    void exportsRowsShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, office);
        QFETCH(QString, search);
        DbFixture db;
        TDataCon& d = *db.data();
        const Setup s = fill(db);

        TTransaction_frames frame;
        if (!office.isEmpty())
            frame.chooseOffice(office);
        auto* selector = frame.findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        QCOMPARE(selector->currentText(), office.isEmpty() ? QStringLiteral("View All") : office);
        if (!search.isEmpty()) {
            auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
            edit->setText(search);
            QTest::keyClick(edit, Qt::Key_Return);
        }

        QString where;
        QVariantList params;
        if (!office.isEmpty()) {
            where = QStringLiteral("WHERE officeid = $1");
            params << (office == QLatin1String("City Health Office") ? s.health : s.engineering);
        }
        if (!search.isEmpty()) {
            where += where.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND ");
            where += QStringLiteral("title_dev ILIKE $%1").arg(params.size() + 1);
            params << search + QLatin1Char('%');
        }
        const DbResult want = expectedRows(d, where, params);
        QVERIFY(want.rowCount() > 0);
        QCOMPARE(frame.listModel()->rowCount(), want.rowCount());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.") + format);
        QVERIFY(frame.exportTo(path));
        if (format == QLatin1String("csv")) {
            compareCsv(path, want);
            return;
        }
        const QString sheet =
            office.isEmpty() ? QStringLiteral("All offices") : XlsxTableWriter::sheetName(office);
        compareXlsx(path, want, sheet);
        if (QTest::currentTestFailed())
            return;
        const XlsxBook book = readXlsx(path);
        QCOMPARE(aboutValue(book, QStringLiteral("Exported by")), QStringLiteral("María O'Brien"));
        QCOMPARE(aboutValue(book, QStringLiteral("Office")),
                 office.isEmpty() ? QStringLiteral("All offices") : office);
        QCOMPARE(aboutValue(book, QStringLiteral("Title search")),
                 search.isEmpty() ? QStringLiteral("(none)") : search + QStringLiteral("…"));
        QCOMPARE(aboutValue(book, QStringLiteral("Rows")), QString::number(want.rowCount()));
        const QDateTime at =
            QDateTime::fromString(aboutValue(book, QStringLiteral("Exported at")), Qt::ISODate);
        QVERIFY(at.isValid());
        QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTime())) < 600);
    }

    // An office user's list (no selector) names the user's own office.
    void ownOfficeSheet()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const Setup s = fill(db);
        db.signInAs(s.health, QStringLiteral("María O'Brien"));
        TTransaction_frames frame;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.xlsx"));
        QVERIFY(frame.exportTo(path));
        compareXlsx(path, expectedRows(d, QStringLiteral("WHERE officeid = $1"), {s.health}),
                    QStringLiteral("City Health Office"));
    }

    // Ctrl+E asks for the file, and the chosen type decides the format.
    void exportKey()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        fill(db);
        TTransaction_frames frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.findChild<QToolButton*>(QStringLiteral("exportButton"))->isVisible());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("by-key"));
        ModalWatcher watcher;
        watcher.whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectNameFilter(QStringLiteral("CSV, comma separated (*.csv)"));
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        frame.activateWindow();
        auto* grid = frame.findChild<QTableView*>();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(watcher.seen() == 1);
        QTRY_VERIFY(QFileInfo::exists(path + QStringLiteral(".csv")));
        compareCsv(path + QStringLiteral(".csv"), expectedRows(d, {}, {}));
    }

    // "Cancel" on the bar ends a long export; no file is left.
    void cancelLeavesNoFile()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const Setup s = fill(db);
        d.exec(QStringLiteral("INSERT INTO dev_prog (bud_year, title_dev, appropriation, officeid) "
                              "SELECT 2024, 'Generated ' || g, g, $1 FROM generate_series(1, 6000) g"),
               {s.health});
        WorkProgress::setShowDelay(0);
        TTransaction_frames frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTemporaryDir dir;
        bool clicked = false;
        QTimer clicker;
        clicker.setInterval(0);
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto* cancel = frame.findChild<QPushButton*>(QStringLiteral("workProgressCancel"));
            if (cancel && cancel->isVisible()) {
                clicked = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicker.stop();
            }
        });
        clicker.start();
        for (const char* name : {"big.xlsx", "big.csv"}) {
            clicked = false;
            clicker.start();
            QVERIFY(!frame.exportTo(dir.filePath(QString::fromLatin1(name))));
            QVERIFY(clicked);
        }
        WorkProgress::setShowDelay(500);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestListExport)
#include "tst_list_export.moc"
