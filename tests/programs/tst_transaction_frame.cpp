// The program list: rights by control level, the title search, the office
// selector, row colours and formats, and what a click hands to the editors.
#include "AdjustColumnWidths.h"
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "ElidedHeaderView.h"
#include "GridChecks.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"
#include "ProgramRows.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "TransactionOp_Form.h"
#include "Transaction_frame.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QStringList titles(TTransaction_frames& frame)
{
    QStringList out;
    for (int r = 0; r < frame.listModel()->rowCount(); ++r)
        out << frame.listModel()->fieldText(r, QStringLiteral("title_dev"));
    out.sort();
    return out;
}

int rowOf(TTransaction_frames& frame, qint64 key)
{
    for (int r = 0; r < frame.listModel()->rowCount(); ++r)
        if (frame.listModel()->fieldText(r, QStringLiteral("dev_progid")).toLongLong() == key)
            return r;
    return -1;
}

void search(TTransaction_frames& frame, const QString& text)
{
    auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestTransactionFrame final : public QObject
{
    Q_OBJECT

    TTransactionOp_Forms* m_chooser = nullptr;

private slots:
    void init()
    {
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::No);
        m_chooser = new TTransactionOp_Forms;
        TransactionOp_Forms = m_chooser;
    }
    void cleanup()
    {
        TransactionOp_Forms = nullptr;
        delete m_chooser;
        m_chooser = nullptr;
        Msg::clearTestHook();
    }

    // What a user of each level sees and what a click on a row offers:
    // the chooser's two buttons as "amount,detail" (1 enabled, 0 disabled),
    // "full" for the status-and-amount editor, "-" for a row not listed.
    void rightsByLevel_data()
    {
        QTest::addColumn<QString>("level"); // empty: the user's office row is missing
        QTest::addColumn<int>("implementing");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("selector");
        QTest::addColumn<QString>("ownRow");
        QTest::addColumn<QString>("otherRow");
        QTest::newRow("0 implementing") << "0" << 1 << 1 << false << false << "0,1"
                                        << "-";
        QTest::newRow("0 not implementing") << "0" << 0 << 2 << false << false << "0,1"
                                            << "0,0";
        QTest::newRow("1 CPDO") << "1" << 0 << 2 << true << true << "0,1"
                                << "full";
        QTest::newRow("1 CPDO implementing") << "1" << 1 << 1 << true << true << "0,1"
                                             << "-";
        QTest::newRow("2 Budget") << "2" << 0 << 2 << false << true << "1,1"
                                  << "1,0";
        QTest::newRow("3 Accounting") << "3" << 0 << 2 << false << true << "1,1"
                                      << "1,0";
        QTest::newRow("4 View") << "4" << 0 << 2 << false << false << "0,1"
                                << "0,0";
        QTest::newRow("office missing") << "" << 0 << 2 << false << false << "-"
                                        << "0,0";
    }
    void rightsByLevel()
    {
        QFETCH(QString, level);
        QFETCH(int, implementing);
        QFETCH(int, listed);
        QFETCH(bool, buttons);
        QFETCH(bool, selector);
        QFETCH(QString, ownRow);
        QFETCH(QString, otherRow);

        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 other = addOffice(d, QStringLiteral("City Health Office"), 0, 1);
        const qint64 own =
            level.isEmpty() ? 999 : addOffice(d, QStringLiteral("Own Office"), level.toInt(), implementing);
        db.signInAs(own);
        const qint64 ownKey = addHead(d, {{"bud_year", 2025}, {"title_dev", "Own"}, {"officeid", own}});
        const qint64 otherKey = addRow(d, {{"bud_year", 2024}, {"title_dev", "Other"}, {"officeid", other}});

        TTransaction_frames frame;
        QCOMPARE(frame.operationid, level);
        QCOMPARE(frame.listModel()->rowCount(), listed);
        QCOMPARE(!frame.findChild<QWidget*>(QStringLiteral("sPanel1"))->isHidden(), buttons);
        auto* selectorBox = frame.findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        QCOMPARE(!selectorBox->isHidden(), selector);
        QCOMPARE(selectorBox->itemText(selectorBox->count() - 1), QStringLiteral("View All"));
        QCOMPARE(selectorBox->currentText(), implementing ? QString() : QStringLiteral("View All"));
        QVERIFY(frame.isEnabled());

        const struct
        {
            qint64 key;
            QString expected;
            QString year;
            QString chain;
        } clicks[] = {{ownKey, ownRow, QStringLiteral("2025"), QString::number(ownKey)},
                      {otherKey, otherRow, QStringLiteral("2024"), QString()}};
        for (const auto& c : clicks) {
            const int row = rowOf(frame, c.key);
            if (c.expected == QLatin1String("-")) {
                QVERIFY(row < 0 || level.isEmpty());
                continue;
            }
            QVERIFY(row >= 0);
            m_chooser->hide();
            m_chooser->id.clear();
            bool editorSeen = false;
            QString fields;
            if (c.expected == QLatin1String("full"))
                onNextModal<TFullControl_forms>(
                    [&fields](TFullControl_forms* f) {
                        fields = f->ex_years + QLatin1Char('|') + f->ids + QLatin1Char('|') + f->sub_ids;
                    },
                    &editorSeen);
            frame.onRowClicked(frame.listModel()->index(row, 0));
            if (c.expected == QLatin1String("full")) {
                QVERIFY(editorSeen);
                QCOMPARE(fields,
                         c.year + QLatin1Char('|') + QString::number(c.key) + QLatin1Char('|') + c.chain);
                QVERIFY(m_chooser->isHidden());
                continue;
            }
            QVERIFY(!m_chooser->isHidden());
            QCOMPARE(m_chooser->ex_year, c.year);
            QCOMPARE(m_chooser->id, QString::number(c.key));
            QCOMPARE(m_chooser->sub_id, c.chain);
            QCOMPARE(m_chooser->oper_id, level);
            const QString enabled =
                QStringLiteral("%1,%2")
                    .arg(int(child<QToolButton>(m_chooser, "sSpeedButton1")->isEnabled()))
                    .arg(int(child<QToolButton>(m_chooser, "sSpeedButton2")->isEnabled()));
            QCOMPARE(enabled, c.expected);
        }
        m_chooser->hide();
    }

    void enterOnARowActsLikeAClick()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 own = addOffice(d, QStringLiteral("Budget"), 2, 0);
        db.signInAs(own);
        const qint64 key = addRow(d, {{"bud_year", 2025}, {"title_dev", "Road"}, {"officeid", own}});
        TTransaction_frames frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        grid->setFocus();
        grid->setCurrentIndex(frame.listModel()->index(rowOf(frame, key), 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!m_chooser->isHidden());
        QCOMPARE(m_chooser->id, QString::number(key));
        QCOMPARE(child<QToolButton>(m_chooser, "sSpeedButton1")->isEnabled(), true);
        QCOMPARE(child<QToolButton>(m_chooser, "sSpeedButton2")->isEnabled(), true);
        m_chooser->hide();
    }

    void clickOnEmptyGridDoesNothing()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        TTransaction_frames frame;
        QCOMPARE(frame.listModel()->rowCount(), 0);
        frame.onRowClicked(QModelIndex());
        frame.onEditClicked();
        frame.onDeleteClicked();
        QVERIFY(m_chooser->isHidden());
        QVERIFY(Msg::takeShown().isEmpty());
    }

    void addAndEditOpenTheEntryForm()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        const qint64 key = addRow(d, {{"title_dev", "Road"}, {"officeid", 1}});
        TTransaction_frames frame;
        QString got;
        bool seen = false;
        onNextModal<TNewDevProg_Forms>(
            [&got](TNewDevProg_Forms* f) { got = f->status + QString::number(f->ids); }, &seen);
        frame.onAddClicked();
        QVERIFY(seen);
        QCOMPARE(got, QStringLiteral("save0"));

        frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"))->selectRow(rowOf(frame, key));
        seen = false;
        onNextModal<TNewDevProg_Forms>(
            [&got](TNewDevProg_Forms* f) { got = f->status + QString::number(f->ids); }, &seen);
        frame.onEditClicked();
        QVERIFY(seen);
        QCOMPARE(got, QStringLiteral("edit") + QString::number(key));
    }

    void titleSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"50% Housing",      "500 Housing",    "Back\\slash", "C:\\Data centre",
                                 "Main road repair", "O'Neil bridge",  "ROAD lights", "Road widening",
                                 "Roadx1 culvert",   "road_1 drainage"};
        QTest::newRow("begins with, any case")
            << "road" << QStringList{"ROAD lights", "Road widening", "Roadx1 culvert", "road_1 drainage"};
        QTest::newRow("underscore is itself") << "road_" << QStringList{"road_1 drainage"};
        QTest::newRow("percent is itself") << "50%" << QStringList{"50% Housing"};
        QTest::newRow("backslash in the middle") << "c:\\" << QStringList{"C:\\Data centre"};
        QTest::newRow("backslash at the end") << "back\\" << QStringList{"Back\\slash"};
        QTest::newRow("quote") << "o'neil" << QStringList{"O'Neil bridge"};
        QTest::newRow("statement-like text") << "'; DROP TABLE dev_prog; --" << QStringList{};
        QTest::newRow("500 characters") << QString(500, QLatin1Char('a')) << QStringList{};
        QTest::newRow("not trimmed") << " road" << QStringList{};
        QTest::newRow("blank leaves the list") << "   " << all;
    }
    void titleSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        const qint64 health = addOffice(d, QStringLiteral("Health"), 0, 1);
        for (const char* t :
             {"50% Housing", "500 Housing", "Back\\slash", "C:\\Data centre", "Main road repair",
              "O'Neil bridge", "ROAD lights", "Road widening", "Roadx1 culvert", "road_1 drainage"})
            addRow(d, {{"title_dev", QString::fromUtf8(t)}, {"officeid", health}});
        TTransaction_frames frame;
        search(frame, typed);
        QVERIFY(Msg::takeShown().isEmpty()); // no error
        QCOMPARE(titles(frame), expected);
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), qint64(10));
    }

    void officeSelectorAndSearchWithinOffice()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 cpdo = addOffice(d, QStringLiteral("CPDO"), 1, 1);
        const qint64 health = addOffice(d, QStringLiteral("Health"), 0, 1);
        addOffice(d, QStringLiteral("Budget"), 2, 0);
        db.signInAs(cpdo);
        addRow(d, {{"title_dev", "Road own"}, {"officeid", cpdo}});
        addRow(d, {{"title_dev", "Bridge own"}, {"officeid", cpdo}});
        addRow(d, {{"title_dev", "Road health"}, {"officeid", health}});
        TTransaction_frames frame;
        auto* selector = frame.findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        QCOMPARE(selector->count(), 3); // implementing offices by name, then "View All"
        QCOMPARE(selector->itemText(0), QStringLiteral("CPDO"));
        QCOMPARE(selector->itemText(1), QStringLiteral("Health"));
        QCOMPARE(titles(frame), (QStringList{"Bridge own", "Road own"}));

        // No office chosen yet: the search stays within the user's office.
        search(frame, QStringLiteral("ro"));
        QCOMPARE(titles(frame), QStringList{"Road own"});
        // Emptying the box (its clear button, or the keys) brings back the
        // list it narrowed.
        auto* box = frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(box->text().isEmpty());
        QCOMPARE(titles(frame), (QStringList{"Bridge own", "Road own"}));

        selector->setCurrentIndex(1);
        emit selector->activated(1);
        QCOMPARE(frame.trans_offid, QString::number(health));
        QCOMPARE(titles(frame), QStringList{"Road health"});
        search(frame, QStringLiteral("ROAD"));
        QCOMPARE(titles(frame), QStringList{"Road health"});

        selector->setCurrentIndex(2);
        emit selector->activated(2);
        QCOMPARE(titles(frame).size(), 3);
        QCOMPARE(frame.trans_offid, QString::number(health)); // "View All" keeps it
        search(frame, QStringLiteral("road"));
        QCOMPARE(titles(frame), (QStringList{"Road health", "Road own"}));
    }

    void rowColoursByStatus_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<QVariant>("foreground");
        QTest::newRow("Completed") << QVariant("Completed") << QVariant(QColor(0, 128, 0))
                                   << QVariant(QColor(255, 255, 255));
        QTest::newRow("Partial") << QVariant("Partial") << QVariant(QColor(255, 255, 0)) << QVariant();
        QTest::newRow("Initial") << QVariant("Initial") << QVariant(QColor(255, 0, 0))
                                 << QVariant(QColor(255, 255, 255));
        QTest::newRow("No implementation")
            << QVariant("No implementation") << QVariant(QColor(160, 160, 164)) << QVariant(QColor(0, 0, 0));
        QTest::newRow("Reverted") << QVariant("Reverted") << QVariant() << QVariant();
        QTest::newRow("completed, other case") << QVariant("completed") << QVariant() << QVariant();
        QTest::newRow("no status") << QVariant() << QVariant() << QVariant();
    }
    void rowColoursByStatus()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, background);
        QFETCH(QVariant, foreground);
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        QVariantMap row{{"title_dev", "Road"}, {"officeid", 1}};
        if (status.isValid())
            row.insert(QStringLiteral("dis_status"), status);
        addRow(d, row);
        TTransaction_frames frame;
        const TransactionListModel* m = frame.listModel();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(0, c);
            const QVariant back = i.data(Qt::BackgroundRole);
            const QVariant fore = i.data(Qt::ForegroundRole);
            QCOMPARE(back.isValid(), background.isValid());
            QCOMPARE(fore.isValid(), foreground.isValid());
            if (background.isValid())
                QCOMPARE(back.value<QBrush>().color(), background.value<QColor>());
            if (foreground.isValid())
                QCOMPARE(fore.value<QBrush>().color(), foreground.value<QColor>());
        }
    }

    void gridColumnsAndFormats()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        addRow(d, {{"bud_year", 2025},
                   {"title_dev", "Road"},
                   {"officeid", 1},
                   {"appropriation", "1234567.5"},
                   {"estimate_comp", "2025-03-01"}});
        TTransaction_frames frame;
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QHeaderView* header = grid->horizontalHeader();
        QStringList shown;
        QStringList hidden;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            const QString field = frame.listModel()->queryModel()->fieldName(logical);
            if (grid->isColumnHidden(logical))
                hidden << field;
            else
                shown << frame.listModel()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, (QStringList{"Budget Year", "Type", "Title", "Location", "Mechanism",
                                     "Number of Beneficiaries", "Appropriation", "Obligation", "Disbursement",
                                     "Implementation Period", "Estimated of Completion", "Remarks"}));
        QCOMPARE(hidden, (QStringList{"dev_progid", "officeid", "devs_progid", "dis_status"}));
        QVERIFY(!grid->accessibleName().isEmpty());

        const TransactionListModel* m = frame.listModel();
        QCOMPARE(m->index(0, m->fieldColumn(QStringLiteral("estimate_comp"))).data().toString(),
                 QStringLiteral("Mar, 2025"));
        QCOMPARE(m->index(0, m->fieldColumn(QStringLiteral("appropriation"))).data().toString(),
                 QStringLiteral("1234567.50"));

        // A reload keeps the layout.
        search(frame, QStringLiteral("ro"));
        QVERIFY(grid->isColumnHidden(m->fieldColumn(QStringLiteral("dev_progid"))));
        QCOMPARE(header->logicalIndex(0), m->fieldColumn(QStringLiteral("bud_year")));
    }

    // Skins paint the header through style sheets, which cut a long title at
    // the column's edge; the header shortens it with "…" to what fits.
    void narrowColumnTitlesAreShortened()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        TTransaction_frames frame;
        frame.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 3px 5px; border: none; }"));
        frame.resize(900, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        auto* header = qobject_cast<ElidedHeaderView*>(grid->horizontalHeader());
        QVERIFY(header);
        QFont bold = header->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int benef = frame.listModel()->fieldColumn(QStringLiteral("num_benef"));
        const QString title = QStringLiteral("Number of Beneficiaries");

        grid->setColumnWidth(benef, 60);
        const QString narrow = header->shownTitle(benef);
        QVERIFY2(narrow.endsWith(QChar(0x2026)) && narrow.size() < title.size(), qPrintable(narrow));
        QVERIFY(fm.horizontalAdvance(narrow) <= 60 - 10); // inside the section's padding
        QVERIFY(title.startsWith(narrow.chopped(1)));

        grid->setColumnWidth(benef, fm.horizontalAdvance(title) + 20);
        QCOMPARE(header->shownTitle(benef), title);
        // The full title stays at hand as the tooltip.
        QCOMPARE(frame.listModel()->headerData(benef, Qt::Horizontal, Qt::ToolTipRole).toString(), title);
    }

    // Shown at its size for the first time, the list fits its columns to the
    // grid's width: no column runs off to the right.
    void columnsFitTheGridWhenShown()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 cpdo = addOffice(d, QStringLiteral("CPDO"), 1, 0);
        db.signInAs(cpdo);
        for (int i = 0; i < 12; ++i) // two-digit row numbers widen the row indicator
            addRow(d,
                   {{"bud_year", 2025}, {"title_dev", QStringLiteral("Road %1").arg(i)}, {"officeid", cpdo}});
        TTransaction_frames frame;
        frame.resize(1000, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QTRY_VERIFY(grid->isVisible());
        quorvel::test::verifyColumnsFitGrid(grid);
    }

    // At the window's normal size amounts, years and dates are never cut;
    // titles take the rest and carry their whole text as tooltip. A width the
    // user drags a column to stays across reloads and searches.
    void amountsWholeAndUserWidthsKept()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 cpdo = addOffice(d, QStringLiteral("CPDO"), 1, 0);
        db.signInAs(cpdo);
        const QString longTitle =
            QStringLiteral("Concreting of the farm-to-market road from the river crossing");
        addRow(d, {{"bud_year", 2025},
                   {"title_dev", longTitle},
                   {"officeid", cpdo},
                   {"appropriation", QStringLiteral("1200000.00")},
                   {"obligation", QStringLiteral("9999999999999.99")},
                   {"disbursement", QStringLiteral("1.00")},
                   {"estimate_comp", QStringLiteral("2025-09-01")}});
        addRow(d, {{"bud_year", 2025}, {"title_dev", QStringLiteral("Road")}, {"officeid", cpdo}});
        TTransaction_frames frame;
        frame.resize(873, 430); // the frame's room in a main window of 889 x 542
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QTRY_VERIFY(grid->isVisible());
        QAbstractItemModel* model = grid->model();
        const auto column = [&](const char* field) {
            return frame.listModel()->fieldColumn(QLatin1String(field));
        };
        const auto whole = [&](const char* field) {
            const int c = column(field);
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString shown = model->index(r, c).data().toString();
                if (grid->columnWidth(c) < grid->fontMetrics().horizontalAdvance(shown) + 6)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(whole("appropriation"));
        for (const char* field : {"bud_year", "appropriation", "obligation", "disbursement", "estimate_comp"})
            QVERIFY2(whole(field), field);
        const int title = column("title_dev");
        const int row = model->index(0, title).data().toString() == longTitle ? 0 : 1;
        QCOMPARE(model->index(row, title).data(Qt::ToolTipRole).toString(), longTitle);
        quorvel::test::verifyColumnsFitGrid(grid);

        // The user widens the remarks by dragging its header's edge.
        QHeaderView* header = grid->horizontalHeader();
        const int remarks = column("remark_status");
        const int edge = header->sectionViewportPosition(remarks) + header->sectionSize(remarks) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
        const int dragged = grid->columnWidth(remarks);
        QVERIFY(dragged > 60);
        DataCon->Transactions->open(); // a reload, as after a save
        QTRY_COMPARE(grid->columnWidth(remarks), dragged);
        search(frame, QStringLiteral("road"));
        QCOMPARE(grid->columnWidth(remarks), dragged);
        QVERIFY(rememberedColumnWidths(QStringLiteral("Transactions"))
                    .contains(QStringLiteral("remark_status=%1").arg(dragged)));
        restoreColumnWidths(QStringLiteral("Transactions"), {});
    }

    void rollOverRowsAppearAtTheNextReload()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        db.signInAs(addOffice(d, QStringLiteral("CPDO"), 1, 0));
        addHead(d, {{"title_dev", "Old road"},
                    {"officeid", 1},
                    {"dis_status", "Partial"},
                    {"implement_period", "4 Quarter"},
                    {"exclucive_years", yearDate(1)}});
        TTransaction_frames frame;
        frame.AfterCreation();
        QVERIFY(frame.isEnabled());
        QCOMPARE(frame.listModel()->rowCount(), 1);
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), qint64(2));
        auto* selector = frame.findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        emit selector->activated(selector->currentIndex());
        QCOMPARE(frame.listModel()->rowCount(), 2);
    }
};

QTEST_MAIN(TestTransactionFrame)
#include "tst_transaction_frame.moc"
