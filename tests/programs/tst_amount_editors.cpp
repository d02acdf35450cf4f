// The amount editors against a real server: loading (NULL as 0), saving the
// plain number into the numeric columns and nothing else, the question, the
// limits of the columns, and rows of finished chains; and the header every
// program editor shares, naming the program, quarter and year it edits.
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

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// A finished chain's row with a status, a chain and a save time, and one
// open row with nothing.
void seed(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO dev_prog (dev_progid, bud_year, implement_period, dis_status, devs_progid, "
        "exclucive_years, "
        "encode_dates, appropriation, obligation, disbursement) OVERRIDING SYSTEM VALUE VALUES "
        "(21, 2024, '4 Quarter', 'Completed', 21, '2024-01-01', '2024-06-30 10:00', 1500.25, NULL, 99), "
        "(22, 2024, NULL, NULL, 21, NULL, NULL, NULL, NULL, NULL)"));
}

// Rows with a title, quarter and year, or with none of them yet.
void seedNamed(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO dev_prog (dev_progid, bud_year, title_dev, implement_period, exclucive_years, "
        "appropriation, obligation, disbursement) OVERRIDING SYSTEM VALUE VALUES "
        "(23, 2025, 'Farm road', '2 Quarter', '2025-04-01', 1000, 0.5, 4321.5), "
        "(24, 2026, 'Plaza <lights>', NULL, NULL, NULL, NULL, NULL), "
        "(25, 2025, repeat('Rehabilitation of the drainage canal ', 4), '3 Quarter', '2025-07-01', "
        "NULL, NULL, NULL)"));
}

template <class Form> QPointer<Form> openOn(const QString& ids)
{
    return showForm<Form>([&](Form* f) { f->ids = ids; });
}

QString rowText(int id)
{
    return DataCon
        ->exec(QStringLiteral("SELECT row_to_json(d)::text AS s FROM dev_prog d WHERE dev_progid = $1"), {id})
        .text("s");
}

QString col(int id, const QString& column)
{
    return DataCon
        ->exec(QStringLiteral("SELECT %1::text AS v FROM dev_prog WHERE dev_progid = $1").arg(column), {id})
        .text("v");
}
} // namespace

class TestAmountEditors final : public FormTest
{
    Q_OBJECT

private slots:
    void budgetEditorLoadsAndSavesOnlyItsColumns()
    {
        DbFixture db;
        seed(db);
        DataCon->Transactions->setSql(DataCon->Transactions->sql() + QStringLiteral(" ORDER BY dev_progid"));
        QPointer<TBudgetDetail_Forms> f = openOn<TBudgetDetail_Forms>(QStringLiteral("21"));
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->text(), QStringLiteral("1,500.25"));
        QCOMPARE(child<AmountEdit>(f, "sEdit2")->amount(), QStringLiteral("0"));
        const QString before = rowText(21);

        child<AmountEdit>(f, "sEdit1")->setAmount(QStringLiteral("9999999999.99"));
        child<AmountEdit>(f, "sEdit2")->setAmount(QStringLiteral("12345.5"));
        Msg::queueAnswers({QMessageBox::Yes});
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure you want to save?"));
        QTRY_VERIFY(f.isNull());
        QCOMPARE(col(21, "appropriation"), QStringLiteral("9999999999.99"));
        QCOMPARE(col(21, "obligation"), QStringLiteral("12345.50"));
        // Status, chain, save time and the disbursement stay.
        QString after = rowText(21);
        after.replace(QStringLiteral("\"appropriation\":9999999999.99"),
                      QStringLiteral("\"appropriation\":1500.25"));
        after.replace(QStringLiteral("\"obligation\":12345.50"), QStringLiteral("\"obligation\":null"));
        QCOMPARE(after, before);
        QCOMPARE(DataCon->Transactions->result().rowCount(), 2); // the list was opened again
    }

    void nullAmountsOpenAsZeroAndSaveAsZero()
    {
        DbFixture db;
        seed(db);
        QPointer<TBudgetDetail_Forms> f = openOn<TBudgetDetail_Forms>(QStringLiteral("22"));
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<AmountEdit>(f, "sEdit2")->text(), QStringLiteral("0.00"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(col(22, "appropriation"), QStringLiteral("0.00"));
        QCOMPARE(col(22, "obligation"), QStringLiteral("0.00"));
        QVERIFY(col(22, "disbursement").isEmpty());
        QVERIFY(col(22, "encode_dates").isEmpty());
    }

    // The editor opens with the focus in its first box: typing right away
    // gives exactly the typed amount, not the shown "0" in front of it.
    void typingAsTheEditorOpensReplacesTheShownAmount()
    {
        DbFixture db;
        seed(db);
        QPointer<TBudgetDetail_Forms> f = openOn<TBudgetDetail_Forms>(QStringLiteral("21"));
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<AmountEdit>(f, "sEdit1")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2500000"));
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->text(), QStringLiteral("2500000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<AmountEdit>(f, "sEdit2")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75.5"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(col(21, "appropriation"), QStringLiteral("2500000.00"));
        QCOMPARE(col(21, "obligation"), QStringLiteral("75.50"));
    }

    void accountingEditorWritesTheDisbursementOnly()
    {
        DbFixture db;
        seed(db);
        QPointer<TAccountingDetail_Forms> f = openOn<TAccountingDetail_Forms>(QStringLiteral("21"));
        QVERIFY(!f->findChild<AmountEdit*>(QStringLiteral("sEdit2")));
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->text(), QStringLiteral("99.00"));
        child<AmountEdit>(f, "sEdit1")->setAmount(QStringLiteral("0.5"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(col(21, "disbursement"), QStringLiteral("0.50"));
        QCOMPARE(col(21, "appropriation"), QStringLiteral("1500.25"));
        QCOMPARE(col(21, "dis_status"), QStringLiteral("Completed"));
    }

    void noKeepsTheTypedFigures()
    {
        DbFixture db;
        seed(db);
        QPointer<TAccountingDetail_Forms> f = openOn<TAccountingDetail_Forms>(QStringLiteral("22"));
        child<AmountEdit>(f, "sEdit1")->setAmount(QStringLiteral("777"));
        Msg::queueAnswers({QMessageBox::No});
        f->onSaveClicked();
        QCOMPARE(Msg::takeShown().size(), 1);
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->amount(), QStringLiteral("777"));
        QVERIFY(col(22, "disbursement").isEmpty());
        delete f;
    }

    void amountBeyondTheColumnIsRefusedWhole()
    {
        DbFixture db;
        seed(db);
        const QString before = rowText(21);
        QPointer<TBudgetDetail_Forms> f = openOn<TBudgetDetail_Forms>(QStringLiteral("21"));
        child<AmountEdit>(f, "sEdit1")->setAmount(QStringLiteral("1"));
        child<AmountEdit>(f, "sEdit2")->setAmount(QStringLiteral("99999999999999"));
        Msg::queueAnswers({QMessageBox::Yes, QMessageBox::Ok});
        f->onSaveClicked();
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].icon, QMessageBox::Critical);
        QCOMPARE(shown[1].text, QStringLiteral("An amount or number is too large for its field."));
        QVERIFY2(shown[1].details.contains(QStringLiteral("numeric")), qPrintable(shown[1].details));
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(rowText(21), before);
        delete f;
    }

    // Typed with real keys over what Ctrl+A or entering the box selected;
    // the question names the row and shows each amount as it will be stored.
    void saveQuestionShowsTheRowAndTheAmountsAsStored_data()
    {
        QTest::addColumn<bool>("budget"); // else the disbursement editor
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("first");  // typed after Ctrl+A in the first box
        QTest::addColumn<QString>("second"); // typed after Tab into the second; empty: left
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("stored"); // appropriation, obligation, disbursement
        QTest::newRow("disbursement: 5 over 4321.5")
            << false << 23 << "5"
            << ""
            << "Program: Farm road\nQuarter and year: 2 Quarter 2025\nDisbursement: 5.00"
            << QStringList{"1000.00", "0.50", "5.00"};
        QTest::newRow("budget: .25 over 0.5")
            << true << 23 << "1234567.8"
            << ".25"
            << "Program: Farm road\nQuarter and year: 2 Quarter 2025\nAppropriation: 1,234,567.80\n"
               "Obligation: 0.25"
            << QStringList{"1234567.80", "0.25", "4321.50"};
        QTest::newRow("budget: a row without quarter and year")
            << true << 24 << "9999999999999.99"
            << ""
            << "Program: Plaza <lights>\nQuarter and year: none yet (budget year 2026)\n"
               "Appropriation: 9,999,999,999,999.99\nObligation: 0.00"
            << QStringList{"9999999999999.99", "0.00", ""};
    }
    void saveQuestionShowsTheRowAndTheAmountsAsStored()
    {
        QFETCH(bool, budget);
        QFETCH(int, row);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, details);
        QFETCH(QStringList, stored);
        DbFixture db;
        seedNamed(db);
        const QString id = QString::number(row);
        QPointer<QDialog> f = budget ? static_cast<QDialog*>(openOn<TBudgetDetail_Forms>(id).data())
                                     : openOn<TAccountingDetail_Forms>(id).data();
        QVERIFY(QTest::qWaitForWindowActive(f));
        auto* firstBox = child<AmountEdit>(f, "sEdit1");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(firstBox));
        QTest::keyClick(firstBox, Qt::Key_End);
        QTest::keyClick(firstBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(firstBox, first);
        if (!second.isEmpty()) {
            QTest::keyClick(firstBox, Qt::Key_Tab);
            auto* secondBox = child<AmountEdit>(f, "sEdit2");
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(secondBox));
            QTest::keyClicks(secondBox, second);
        }
        Msg::queueAnswers({QMessageBox::Yes});
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure you want to save?"));
        QCOMPARE(shown[0].informative, details);
        QTRY_VERIFY(f.isNull());
        QCOMPARE((QStringList{col(row, "appropriation"), col(row, "obligation"), col(row, "disbursement")}),
                 stored);
    }

    void everyEditorNamesItsProgramQuarterAndYear_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("header"); // empty: none shown
        const QString farmRoad = QStringLiteral("Program: Farm road\nQuarter and year: 2 Quarter 2025");
        for (const char* editor : {"budget", "accounting", "status", "full control", "entry"})
            QTest::addRow("%s", editor) << QString::fromLatin1(editor) << 23 << farmRoad;
        QTest::newRow("budget, nothing yet")
            << "budget" << 24 << "Program: Plaza <lights>\nQuarter and year: none yet (budget year 2026)";
        QTest::newRow("status, a long title")
            << "status" << 25
            << QStringLiteral("Program: %1\nQuarter and year: 3 Quarter 2025")
                   .arg(QStringLiteral("Rehabilitation of the drainage canal ").repeated(4));
        QTest::newRow("entry, a new program") << "new entry" << 0 << "";
    }
    void everyEditorNamesItsProgramQuarterAndYear()
    {
        QFETCH(QString, editor);
        QFETCH(int, row);
        QFETCH(QString, header);
        DbFixture db;
        seedNamed(db);
        const QString id = QString::number(row);
        QPointer<QDialog> f;
        if (editor == QLatin1String("budget"))
            f = openOn<TBudgetDetail_Forms>(id).data();
        else if (editor == QLatin1String("accounting"))
            f = openOn<TAccountingDetail_Forms>(id).data();
        else if (editor == QLatin1String("status") || editor == QLatin1String("full control"))
            f = editor == QLatin1String("status")
                    ? static_cast<QDialog*>(showForm<TMoreDetail_Forms>([&](TMoreDetail_Forms* s) {
                                                s->ids = id;
                                                s->ex_years = QStringLiteral("2025");
                                            }).data())
                    : showForm<TFullControl_forms>([&](TFullControl_forms* s) {
                          s->ids = id;
                          s->ex_years = QStringLiteral("2025");
                      }).data();
        else
            f = showForm<TNewDevProg_Forms>([&](TNewDevProg_Forms* n) {
                    n->status = row ? QStringLiteral("edit") : QStringLiteral("save");
                    n->ids = row;
                }).data();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        auto* label = child<QLabel>(f, "editedProgramLabel");
        QCOMPARE(label->isVisible(), !header.isEmpty());
        QCOMPARE(label->text(), header);
        if (!header.isEmpty()) {
            // Above the boxes, and whole: wrapped, never cut.
            QVERIFY(label->geometry().bottom() < child<QWidget>(f, "sButton1")->geometry().top());
            QVERIFY(label->geometry().bottom() <= f->contentsRect().bottom());
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(label->height())
                                    .arg(label->heightForWidth(label->width()))));
            QCOMPARE(label->accessibleName(), header);
        }
        delete f;
    }

    void windowsCarryAccessibleNames()
    {
        DbFixture db;
        seed(db);
        QPointer<TBudgetDetail_Forms> f = openOn<TBudgetDetail_Forms>(QStringLiteral("22"));
        QCOMPARE(child<AmountEdit>(f, "sEdit1")->accessibleName(), QStringLiteral("Appropriation"));
        QCOMPARE(child<AmountEdit>(f, "sEdit2")->accessibleName(), QStringLiteral("Obligation"));
        QCOMPARE(child<QPushButton>(f, "sButton1")->accessibleName(), QStringLiteral("Save"));
        QCOMPARE(f->windowTitle(), QString());
        delete f;
    }
};

QTEST_MAIN(TestAmountEditors)
#include "tst_amount_editors.moc"
