// Rows of a closed quarter in the program windows: every editor opens them
// read-only and says why, a save forced past that is refused by the database
// with the same sentence, rows of open quarters stay editable, and the list
// marks closed rows with a lock.
#include "AccountingDetail_Form.h"
#include "AmountEdit.h"
#include "BudgetDetail_Form.h"
#include "Child.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kClosedText = QStringLiteral("The 3 Quarter of 2025 is closed for CITY ENGINEERING OFFICE.");

// Rows 10 and 12 lie in the closed 3rd quarter of 2025, row 11 in the open 4th.
void seed(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Planning and Development Office', 1, 0), (3, 'City Engineering Office', 0, 1);"
        "INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, "
        " appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, officeid, "
        " dis_status, devs_progid, exclucive_years) OVERRIDING SYSTEM VALUE VALUES "
        " (10, 2025, 'Infrastructure', 'Road', 'Riverside', 'Contract', '100', 500, 400, 300, '3 Quarter', "
        "  '2026-03-01', 'On time', 3, 'Partial', 10, '2025-01-01'),"
        " (11, 2025, 'Infrastructure', 'Road', 'Riverside', 'Contract', '100', 500, 400, 300, '4 Quarter', "
        "  '2026-03-01', 'On time', 3, 'Partial', 10, '2025-01-01'),"
        " (12, 2025, 'Infrastructure', 'Bridge', 'Hillside', 'Contract', '50', 90, 80, 70, '3 Quarter', "
        "  '2026-03-01', 'Begun', 3, 'Initial', 12, '2025-01-01');"
        "SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), 100);"
        "INSERT INTO quarter_closings (year, quarter, officeid, fingerprint, closed_by) "
        " VALUES (2025, '3 Quarter', 3, 'sealed', 'boss');"));
}

QString rowText(int id)
{
    return DataCon
        ->exec(QStringLiteral("SELECT row_to_json(d)::text AS s FROM dev_prog d WHERE dev_progid = $1"), {id})
        .text("s");
}

enum class Editor { Status, FullControl, Budget, Accounting, Entry };

QPointer<EditorDialog> openEditor(Editor kind, int row)
{
    const QString ids = QString::number(row);
    switch (kind) {
    case Editor::Status:
        return showForm<TMoreDetail_Forms>([&](TMoreDetail_Forms* f) {
                   f->ids = ids;
                   f->sub_ids = QStringLiteral("10");
                   f->ex_years = QStringLiteral("2025");
               })
            .data();
    case Editor::FullControl:
        return showForm<TFullControl_forms>([&](TFullControl_forms* f) {
                   f->ids = ids;
                   f->sub_ids = QStringLiteral("10");
                   f->ex_years = QStringLiteral("2025");
               })
            .data();
    case Editor::Budget:
        return showForm<TBudgetDetail_Forms>([&](TBudgetDetail_Forms* f) { f->ids = ids; }).data();
    case Editor::Accounting:
        return showForm<TAccountingDetail_Forms>([&](TAccountingDetail_Forms* f) { f->ids = ids; }).data();
    case Editor::Entry:
        return showForm<TNewDevProg_Forms>([&](TNewDevProg_Forms* f) {
                   f->status = QStringLiteral("edit");
                   f->ids = row;
               })
            .data();
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Editor)

class TestClosedQuarterEditors final : public FormTest
{
    Q_OBJECT

private slots:
    void editorsOpenClosedRowsReadOnly_data()
    {
        QTest::addColumn<Editor>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("closed");
        const QList<QPair<const char*, Editor>> editors = {{"status editor", Editor::Status},
                                                           {"status and amount editor", Editor::FullControl},
                                                           {"budget editor", Editor::Budget},
                                                           {"accounting editor", Editor::Accounting},
                                                           {"entry form (edit)", Editor::Entry}};
        for (const auto& [name, kind] : editors) {
            QTest::addRow("%s, closed quarter", name) << kind << 10 << true;
            QTest::addRow("%s, open quarter", name) << kind << 11 << false;
        }
    }
    void editorsOpenClosedRowsReadOnly()
    {
        QFETCH(Editor, kind);
        QFETCH(int, row);
        QFETCH(bool, closed);
        DbFixture db;
        seed(db);
        const QPointer<EditorDialog> form = openEditor(kind, row);
        QVERIFY(form);
        auto* save = child<QPushButton>(form, "sButton1");
        auto* reason = child<QLabel>(form, "reasonLabel");
        QCOMPARE(save->isEnabled(), !closed);
        QCOMPARE(reason->text().startsWith(kClosedText), closed);
        for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
            if (e->parent() && qobject_cast<QComboBox*>(e->parent()))
                continue; // an editable list's own line
            QCOMPARE(e->isReadOnly(), closed);
        }
        for (QPlainTextEdit* e : form->findChildren<QPlainTextEdit*>())
            QCOMPARE(e->isReadOnly(), closed);
        for (QComboBox* c : form->findChildren<QComboBox*>())
            QCOMPARE(c->isEnabled(), !closed);
        form->close();
    }

    // Saving: a row of an open quarter saves as ever while another quarter is
    // closed. Past the greyed button (as a script or another program would
    // get) a row of the closed quarter is refused by the database with the
    // same sentence, and nothing changes.
    void saveByEditor_data()
    {
        QTest::addColumn<Editor>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("closed");
        const QList<QPair<const char*, Editor>> editors = {{"status editor", Editor::Status},
                                                           {"status and amount editor", Editor::FullControl},
                                                           {"budget editor", Editor::Budget},
                                                           {"accounting editor", Editor::Accounting},
                                                           {"entry form (edit)", Editor::Entry}};
        for (const auto& [name, kind] : editors) {
            QTest::addRow("%s, closed quarter", name) << kind << 10 << true;
            QTest::addRow("%s, open quarter", name) << kind << 11 << false;
        }
    }
    void saveByEditor()
    {
        QFETCH(Editor, kind);
        QFETCH(int, row);
        QFETCH(bool, closed);
        DbFixture db;
        seed(db);
        const QString before = rowText(row);
        const QPointer<EditorDialog> form = openEditor(kind, row);
        QVERIFY(form);
        switch (kind) {
        case Editor::Status:
        case Editor::FullControl:
            child<QPlainTextEdit>(form, "sMemo1")->setPlainText(QStringLiteral("Changed"));
            break;
        case Editor::Budget:
        case Editor::Accounting:
            child<AmountEdit>(form, "sEdit1")->setAmount(QStringLiteral("1"));
            break;
        case Editor::Entry:
            child<QLineEdit>(form, "sEdit2")->setText(QStringLiteral("Road two"));
            break;
        }
        auto* save = child<QPushButton>(form, "sButton1");
        save->setEnabled(true);
        Msg::queueAnswers({QMessageBox::Yes, QMessageBox::Ok});
        save->click();
        const QList<Msg::Shown> shown = Msg::takeShown();
        if (closed) {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().icon, QMessageBox::Critical);
            QCOMPARE(shown.last().text, kClosedText);
            QCOMPARE(rowText(row), before);
            QVERIFY(form && form->isVisible());
            form->close();
        } else {
            QCOMPARE(shown.size(), 1); // the question only
            QVERIFY(rowText(row) != before);
            QVERIFY(!form || !form->isVisible());
        }
    }

    // Deleting from the list: refused up front with the sentence, before any
    // question; a row of an open quarter is still asked about.
    void deleteFromTheList_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("closed quarter") << 12 << kClosedText;
        QTest::newRow("open quarter") << 11 << "Are you sure you want to delete?";
    }
    void deleteFromTheList()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        DbFixture db;
        seed(db);
        db.signInAs(1);
        TTransaction_frames frame;
        const TransactionListModel* m = frame.listModel();
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QVERIFY(grid);
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->fieldText(r, QStringLiteral("dev_progid")).toInt() == row)
                grid->selectRow(r);
        const QString before = rowText(row);
        Msg::queueAnswers({QMessageBox::No});
        frame.onDeleteClicked();
        const QList<Msg::Shown> boxes = Msg::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, shown);
        QCOMPARE(rowText(row), before);
    }

    void listMarksClosedRows()
    {
        DbFixture db;
        seed(db);
        db.signInAs(1);
        TTransaction_frames frame;
        const TransactionListModel* m = frame.listModel();
        const int column = m->fieldColumn(QStringLiteral("implement_period"));
        QVERIFY(column >= 0);
        const auto rowOf = [&](const QString& key) {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->fieldText(r, QStringLiteral("dev_progid")) == key)
                    return r;
            return -1;
        };
        const int closedRow = rowOf(QStringLiteral("10"));
        const int openRow = rowOf(QStringLiteral("11"));
        QVERIFY(closedRow >= 0 && openRow >= 0);
        QTRY_VERIFY(m->index(closedRow, column).data(Qt::DecorationRole).isValid());
        QVERIFY(
            m->index(closedRow, column).data(Qt::ToolTipRole).toString().contains(QStringLiteral("closed")));
        QVERIFY(!m->index(openRow, column).data(Qt::DecorationRole).isValid());
        for (int c = 0; c < m->columnCount(); ++c)
            if (c != column)
                QVERIFY(!m->index(closedRow, c).data(Qt::DecorationRole).isValid());

        // Reopened (here by another client): the mark goes with the next reading.
        db.connectAnother()->exec(QStringLiteral(
            "UPDATE quarter_closings SET reopened_by = 'boss', reopened_at = now(), reopen_reason = 'fix'"));
        frame.listModel()->refreshClosedRows();
        QVERIFY(!m->index(closedRow, column).data(Qt::DecorationRole).isValid());
    }
};

QTEST_MAIN(TestClosedQuarterEditors)
#include "tst_closed_quarter_editors.moc"
