// The quarterly status editors against a real server: opening, the lock of a
// finished chain, the quarter check, the silent checks, the year stamp in its
// cases, the carry forward and its limits, and a failing save rolled back whole.
#include "AmountEdit.h"
#include "Child.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "StatusSave.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
int currentYear()
{
    return DataCon->exec(QStringLiteral("SELECT to_char(now(),'yyyy') AS y")).text("y").toInt();
}

// A row as the entry form writes it; returns its key.
qint64 newRow(int budYear)
{
    return DataCon
        ->exec(QStringLiteral(
                   "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, num_benef, officeid) "
                   "VALUES ($1, 'Infrastructure', 'Farm road', 'Barangay 5', '250', 1) RETURNING dev_progid"),
               {budYear})
        .integer("dev_progid");
}

// Opens an editor on a row with the fields the list hands over.
template <class Form> QPointer<Form> openOn(qint64 id)
{
    const DbResult r = DataCon->exec(
        QStringLiteral("SELECT bud_year, dev_progid, devs_progid FROM dev_prog WHERE dev_progid = $1"), {id});
    return showForm<Form>([&](Form* f) {
        f->ex_years = r.text("bud_year");
        f->ids = r.text("dev_progid");
        f->sub_ids = r.text("devs_progid");
    });
}

void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

void fillAll(StatusEditorForm* f, const QString& quarter, const QString& status)
{
    choose(child<QComboBox>(f, "sComboBox4"), QStringLiteral("Contract"));
    child<QLineEdit>(f, "sEdit1")->setText(QStringLiteral("300 households"));
    choose(child<QComboBox>(f, "sComboBox1"), quarter);
    choose(child<QComboBox>(f, "sComboBox2"), QStringLiteral("Mar"));
    child<QLineEdit>(f, "sEdit2")->setText(QStringLiteral("2024"));
    child<QPlainTextEdit>(f, "sMemo1")->setPlainText(QStringLiteral("On track"));
    choose(child<QComboBox>(f, "sComboBox3"), status);
}

// Rows with keys of their own; new rows continue after them.
void seedRows(const DbFixture& db, const QString& sql)
{
    db.run(sql);
    db.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), "
                          "(SELECT max(dev_progid) FROM dev_prog))"));
}

// Everything in the table, to show that a failed save changed nothing.
QString snapshot()
{
    return DataCon
        ->exec(QStringLiteral(
            "SELECT coalesce(string_agg(row_to_json(d)::text, E'\\n' ORDER BY dev_progid), '') "
            "AS s FROM dev_prog d"))
        .text("s");
}

QStringList quartersOf(qint64 chain)
{
    const DbResult r =
        DataCon->exec(QStringLiteral("SELECT coalesce(implement_period, '-') || '/' || "
                                     "coalesce(to_char(exclucive_years, 'yyyy-mm-dd'), "
                                     "'-') AS q FROM dev_prog WHERE devs_progid = $1 ORDER BY dev_progid"),
                      {chain});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, "q");
    return out;
}
} // namespace

class TestStatusEditor final : public FormTest
{
    Q_OBJECT

private slots:
    void openingANewRow()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        QStringList months;
        for (int i = 0; i < child<QComboBox>(f, "sComboBox2")->count(); ++i)
            months << child<QComboBox>(f, "sComboBox2")->itemText(i);
        QCOMPARE(months, (QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                      "Nov", "Dec"}));
        QCOMPARE(f->years, QString::number(currentYear()));
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->text(), QString::number(currentYear()));
        QCOMPARE(child<QComboBox>(f, "sComboBox2")->currentText(),
                 QStringLiteral("Dec")); // NULL estimated completion
        QCOMPARE(child<QLineEdit>(f, "sEdit1")->text(), QStringLiteral("250"));
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentIndex(), -1);
        QCOMPARE(f->check_year, QString());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(!f->findChild<AmountEdit*>(QStringLiteral("sCurrencyEdit1")));
        delete f;
    }

    void openingAStatusedRowWithAmounts()
    {
        DbFixture db;
        seedRows(db,
                 QStringLiteral("INSERT INTO dev_prog (dev_progid, bud_year, num_benef, implement_period, "
                                "estimate_comp, remark_status, "
                                "dis_status, mode_dev, exclucive_years, devs_progid, appropriation, "
                                "obligation) OVERRIDING SYSTEM VALUE "
                                "VALUES (7, 2024, '12', '2 Quarter', '2024-03-01', 'Señor''s \"remark\"', "
                                "'Partial', 'Administration', "
                                "'2024-05-05', 7, 1234.5, NULL)"));
        QPointer<TFullControl_forms> f = openOn<TFullControl_forms>(7);
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentText(), QStringLiteral("2 Quarter"));
        QCOMPARE(child<QComboBox>(f, "sComboBox2")->currentText(), QStringLiteral("Mar"));
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->text(), QStringLiteral("2024"));
        QCOMPARE(child<QPlainTextEdit>(f, "sMemo1")->toPlainText(), QStringLiteral("Señor's \"remark\""));
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentText(), QStringLiteral("Partial"));
        QCOMPARE(child<QComboBox>(f, "sComboBox4")->currentText(), QStringLiteral("Administration"));
        QCOMPARE(f->check_year, QStringLiteral("2024-05-05"));
        QCOMPARE(child<AmountEdit>(f, "sCurrencyEdit1")->text(), QStringLiteral("1,234.50"));
        QCOMPARE(child<AmountEdit>(f, "sCurrencyEdit2")->amount(), QStringLiteral("0"));
        QCOMPARE(child<AmountEdit>(f, "sCurrencyEdit3")->amount(), QStringLiteral("0"));
        delete f;
    }

    void finishedChainOpensReadOnly()
    {
        DbFixture db;
        seedRows(db,
                 QStringLiteral(
                     "INSERT INTO dev_prog (dev_progid, bud_year, implement_period, dis_status, devs_progid, "
                     "exclucive_years) OVERRIDING SYSTEM VALUE VALUES "
                     "(1, 2024, '1 Quarter', 'COMPLETED', 1, '2024-01-01'), "
                     "(2, 2024, '2 Quarter', 'Partial', 1, '2024-01-01')"));
        // A skin's look for read-only boxes, which they must show once loaded.
        qApp->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #123456; }"));
        const auto noSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QPointer<TFullControl_forms> f = openOn<TFullControl_forms>(2);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QCOMPARE(child<QLabel>(f, "reasonLabel")->text(), QStringLiteral("This program is completed."));
        {
            QLineEdit* year = child<QLineEdit>(f, "sEdit2");
            const QImage shot = year->grab().toImage();
            QCOMPARE(shot.pixelColor(4, shot.height() / 2), QColor(0x12, 0x34, 0x56));
        }
        for (QComboBox* c : {child<QComboBox>(f, "sComboBox1"), child<QComboBox>(f, "sComboBox2"),
                             child<QComboBox>(f, "sComboBox3"), child<QComboBox>(f, "sComboBox4")})
            QVERIFY(!c->isEnabled());
        QVERIFY(child<QLineEdit>(f, "sEdit1")->isReadOnly());
        QVERIFY(child<QLineEdit>(f, "sEdit2")->isReadOnly());
        QVERIFY(child<QPlainTextEdit>(f, "sMemo1")->isReadOnly());
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(!child<AmountEdit>(f, "sCurrencyEdit1")->isReadOnly());
        QVERIFY(child<AmountEdit>(f, "sCurrencyEdit1")->isEnabled());
        const QString before = snapshot();
        Msg::setAutoAnswer(true);
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        f->onSaveClicked();
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(snapshot(), before);
        delete f;
    }

    void quarterCheck()
    {
        DbFixture db;
        seedRows(db,
                 QStringLiteral(
                     "INSERT INTO dev_prog (dev_progid, bud_year, implement_period, dis_status, devs_progid, "
                     "exclucive_years) OVERRIDING SYSTEM VALUE VALUES "
                     "(101, 2024, '1 Quarter', 'Initial', 101, now()), (102, 2024, '2 Quarter', 'Initial', "
                     "101, now()),"
                     "(103, 2024, '3 Quarter', 'Initial', 101, now()), "
                     "(104, 2024, '4 Quarter', 'Initial', 101, now() - interval '1 year')"));
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(102);
        choose(child<QComboBox>(f, "sComboBox1"), QStringLiteral("3 Quarter"));
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        // The greyed button says why beside it.
        QCOMPARE(child<QLabel>(f, "reasonLabel")->text(),
                 QStringLiteral("This quarter is already recorded for this program."));
        choose(child<QComboBox>(f, "sComboBox1"), QStringLiteral("4 Quarter")); // only last year's row has it
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(child<QLabel>(f, "reasonLabel")->text().isEmpty());
        choose(child<QComboBox>(f, "sComboBox1"),
               QStringLiteral("2 Quarter")); // the row itself does not count
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(Msg::takeShown().isEmpty());
        delete f;

        // A row without chain id is never tested.
        const qint64 id = newRow(2024);
        db.run(QStringLiteral("UPDATE dev_prog SET devs_progid = NULL WHERE dev_progid = %1").arg(id));
        f = openOn<TMoreDetail_Forms>(id);
        choose(child<QComboBox>(f, "sComboBox1"), QStringLiteral("3 Quarter"));
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        delete f;
    }

    void missingInputIsSilent_data()
    {
        QTest::addColumn<int>("gap");
        const char* names[] = {"beneficiaries", "year", "quarter", "month", "status", "mechanism", "remarks"};
        for (int i = 0; i < 7; ++i)
            QTest::newRow(names[i]) << i;
    }
    void missingInputIsSilent()
    {
        QFETCH(int, gap);
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Initial"));
        switch (gap) {
        case 0:
            child<QLineEdit>(f, "sEdit1")->clear();
            break;
        case 1:
            child<QLineEdit>(f, "sEdit2")->clear();
            break;
        case 2:
            child<QComboBox>(f, "sComboBox1")->setCurrentIndex(-1);
            break;
        case 3:
            child<QComboBox>(f, "sComboBox2")->setCurrentIndex(-1);
            break;
        case 4:
            child<QComboBox>(f, "sComboBox3")->setCurrentIndex(-1);
            break;
        case 5:
            child<QComboBox>(f, "sComboBox4")->setCurrentIndex(-1);
            break;
        default:
            child<QPlainTextEdit>(f, "sMemo1")->clear();
            break;
        }
        const QString before = snapshot();
        Msg::setAutoAnswer(true);
        f->onSaveClicked();
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(snapshot(), before);
        delete f;
    }

    void estimatedCompletionAndTexts()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("2 Quarter"), QStringLiteral("Partial"));
        QCOMPARE(StatusSave::estimateDate(QStringLiteral("2024"), 3), QStringLiteral("2024-3-01"));
        QCOMPARE(StatusSave::estimateDate(QStringLiteral("2024"), 12), QStringLiteral("2024-12-01"));
        child<QLineEdit>(f, "sEdit1")->setText(QStringLiteral("O'Hara \"Ñ\" 5"));
        child<QPlainTextEdit>(f, "sMemo1")->setPlainText(QStringLiteral("Line 1\nDon't – ß"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const DbResult r = DataCon->exec(
            QStringLiteral(
                "SELECT estimate_comp::text AS e, num_benef, remark_status, mode_dev, dis_status, "
                "implement_period, encode_dates IS NOT NULL AS stamped FROM dev_prog WHERE dev_progid = $1"),
            {id});
        QCOMPARE(r.text("e"), QStringLiteral("2024-03-01 00:00:00"));
        QCOMPARE(r.text("num_benef"), QStringLiteral("O'Hara \"Ñ\" 5"));
        QCOMPARE(r.text("remark_status"), QStringLiteral("Line 1\nDon't – ß"));
        QCOMPARE(r.text("mode_dev"), QStringLiteral("Contract"));
        QCOMPARE(r.text("dis_status"), QStringLiteral("Partial"));
        QCOMPARE(r.text("implement_period"), QStringLiteral("2 Quarter"));
        QCOMPARE(r.text("stamped"), QStringLiteral("t"));
    }

    void unchangedDefaultEstimateIsDecemberOfThisYear()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        choose(child<QComboBox>(f, "sComboBox4"), QStringLiteral("Contract"));
        choose(child<QComboBox>(f, "sComboBox1"), QStringLiteral("1 Quarter"));
        child<QPlainTextEdit>(f, "sMemo1")->setPlainText(QStringLiteral("r"));
        choose(child<QComboBox>(f, "sComboBox3"), QStringLiteral("Initial"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(DataCon
                     ->exec(QStringLiteral(
                                "SELECT estimate_comp::date::text AS e FROM dev_prog WHERE dev_progid = $1"),
                            {id})
                     .text("e"),
                 QStringLiteral("%1-12-01").arg(currentYear()));
    }

    // The year stamp: which date a row gets at its first save.
    void yearStamp_data()
    {
        QTest::addColumn<int>("budYearOffset");
        QTest::addColumn<bool>("openRowOfChain");
        QTest::addColumn<QString>("stampedYear"); // "now" or an offset from the current year
        QTest::newRow("new row of this budget year") << 0 << false << "now";
        QTest::newRow("new row of last year's budget") << -1 << false << "-1";
        QTest::newRow("new row of next year's budget") << 1 << false << "+1";
        QTest::newRow("open row of an older chain") << -2 << true << "now";
    }
    void yearStamp()
    {
        QFETCH(int, budYearOffset);
        QFETCH(bool, openRowOfChain);
        QFETCH(QString, stampedYear);
        DbFixture db;
        const int y = currentYear();
        qint64 id = newRow(y + budYearOffset);
        if (openRowOfChain) {
            // An earlier row of the chain and this one as its open row.
            db.run(QStringLiteral(
                       "UPDATE dev_prog SET devs_progid = dev_progid, implement_period = '4 Quarter', "
                       "exclucive_years = '%1-01-01', dis_status = 'Partial'")
                       .arg(y + budYearOffset));
            id = DataCon
                     ->exec(QStringLiteral(
                                "INSERT INTO dev_prog (bud_year, devs_progid, officeid) VALUES ($1, $2, 1) "
                                "RETURNING dev_progid"),
                            {y + budYearOffset, id})
                     .integer("dev_progid");
        }
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Initial"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const QString expected =
            stampedYear == QLatin1String("now")
                ? DataCon->exec(QStringLiteral("SELECT now()::date::text AS d")).text("d")
                : QStringLiteral("%1-01-01").arg(y + stampedYear.toInt());
        // The question named the year the save was about to give the row.
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure you want to save?"));
        QCOMPARE(shown[0].informative,
                 QStringLiteral("Program: %1\nQuarter and year: 1 Quarter %2")
                     .arg(openRowOfChain ? QString() : QStringLiteral("Farm road"), expected.left(4)));
        const qint64 chain =
            DataCon->exec(QStringLiteral("SELECT devs_progid FROM dev_prog WHERE dev_progid = $1"), {id})
                .integer("devs_progid");
        QStringList rows = quartersOf(chain);
        if (openRowOfChain)
            rows.removeFirst();
        QCOMPARE(rows, (QStringList{"1 Quarter/" + expected, "2 Quarter/" + expected, "3 Quarter/" + expected,
                                    "4 Quarter/" + expected}));
    }

    void rowWithAYearKeepsIt()
    {
        DbFixture db;
        seedRows(db,
                 QStringLiteral(
                     "INSERT INTO dev_prog (dev_progid, bud_year, implement_period, dis_status, devs_progid, "
                     "exclucive_years, num_benef) OVERRIDING SYSTEM VALUE VALUES "
                     "(1, 2020, '1 Quarter', 'Initial', 1, '2020-01-01', '5')"));
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(1);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Partial"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(Msg::takeShown().value(0).informative,
                 QStringLiteral("Program: \nQuarter and year: 1 Quarter 2020"));
        QCOMPARE(quartersOf(1), (QStringList{"1 Quarter/2020-01-01", "2 Quarter/2020-01-01",
                                             "3 Quarter/2020-01-01", "4 Quarter/2020-01-01"}));
    }

    void completedStartsTheChainButAddsNothing()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Completed"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(quartersOf(id).size(), 1);
        QVERIFY(StatusSave::chainFinished(QString::number(id)));
    }

    void fourthQuarterAddsOneOpenRow()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("4 Quarter"), QStringLiteral("Reverted"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const QString today = DataCon->exec(QStringLiteral("SELECT now()::date::text AS d")).text("d");
        QCOMPARE(quartersOf(id), (QStringList{"4 Quarter/" + today, "-/-"}));
        const DbResult open = DataCon->exec(
            QStringLiteral(
                "SELECT dis_status, remark_status, appropriation IS NULL AND encode_dates IS NULL AS bare "
                "FROM dev_prog WHERE dev_progid > $1"),
            {id});
        QCOMPARE(open.text("dis_status"), QStringLiteral("Reverted"));
        QCOMPARE(open.text("remark_status"), QStringLiteral("On track"));
        QCOMPARE(open.text("bare"), QStringLiteral("t"));
    }

    void onlyTheLatestRowGrowsTheChain()
    {
        DbFixture db;
        seedRows(db,
                 QStringLiteral(
                     "INSERT INTO dev_prog (dev_progid, bud_year, implement_period, dis_status, devs_progid, "
                     "exclucive_years, num_benef) OVERRIDING SYSTEM VALUE VALUES "
                     "(1, 2024, '1 Quarter', 'Initial', 1, '2024-01-01', '5'), "
                     "(2, 2024, '2 Quarter', 'Initial', 1, '2024-01-01', '5'), "
                     "(3, 2024, '3 Quarter', 'Initial', 1, '2024-01-01', '5'), "
                     "(4, 2024, '4 Quarter', 'Initial', 1, '2024-01-01', '5')"));
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(2);
        fillAll(f, QStringLiteral("2 Quarter"), QStringLiteral("Partial"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(quartersOf(1).size(), 4);
        QCOMPARE(DataCon->exec(QStringLiteral("SELECT dis_status FROM dev_prog WHERE dev_progid = 2"))
                     .text("dis_status"),
                 QStringLiteral("Partial"));
    }

    void fullControlSavesTheAmounts()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TFullControl_forms> f = openOn<TFullControl_forms>(id);
        fillAll(f, QStringLiteral("3 Quarter"), QStringLiteral("Initial"));
        child<AmountEdit>(f, "sCurrencyEdit1")->setAmount(QStringLiteral("9999999999.99"));
        child<AmountEdit>(f, "sCurrencyEdit3")->setAmount(QStringLiteral("12.5"));
        // The obligation box stays at 0.
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        // The question showed each amount as it is stored.
        QCOMPARE(Msg::takeShown().value(0).informative,
                 QStringLiteral("Program: Farm road\nQuarter and year: 3 Quarter %1\n"
                                "Appropriation: 9,999,999,999.99\nObligation: 0.00\nDisbursement: 12.50")
                     .arg(currentYear()));
        const DbResult r = DataCon->exec(QStringLiteral(
            "SELECT appropriation::text AS a, obligation::text AS o, disbursement::text AS d FROM dev_prog "
            "ORDER BY dev_progid"));
        QCOMPARE(r.rowCount(), 2); // itself and the fourth quarter
        QCOMPARE(r.text(0, "a"), QStringLiteral("9999999999.99"));
        QCOMPARE(r.text(0, "o"), QStringLiteral("0.00"));
        QCOMPARE(r.text(0, "d"), QStringLiteral("12.50"));
        // Amounts are never copied.
        QVERIFY(r.isNull(1, "a") && r.isNull(1, "o") && r.isNull(1, "d"));
    }

    void noKeepsTheWindow()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> f = openOn<TMoreDetail_Forms>(id);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Initial"));
        const QString before = snapshot();
        Msg::queueAnswers({QMessageBox::No});
        f->onSaveClicked();
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(child<QPlainTextEdit>(f, "sMemo1")->toPlainText(), QStringLiteral("On track"));
        QCOMPARE(snapshot(), before);
        delete f;
    }

    // A refused value anywhere in the save leaves the row and its chain as they were.
    void failingSaveRollsBackEverything_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message"); // empty: the server refuses
        // (The memo itself takes no more than the column's 200 characters, so
        // the server refuses the remarks by a check of its own here.)
        QTest::newRow("remarks refused by the server") << "remarks" << "";
        QTest::newRow("year box abcd")
            << "year" << "Estimated Period Year: type the year with four digits (for example 2025).";
        QTest::newRow("amount beyond the column")
            << "amount" << "Obligation: the amount is too large (at most 9,999,999,999,999.99).";
        QTest::newRow("last carried row refused") << "carry" << "";
    }
    void failingSaveRollsBackEverything()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        DbFixture db;
        const qint64 id = newRow(currentYear() - 1);
        if (what == QLatin1String("carry")) // the server refuses the fourth quarter's copy only
            db.run(QStringLiteral(
                "ALTER TABLE dev_prog ADD CONSTRAINT no_q4 CHECK (implement_period <> '4 Quarter')"));
        if (what == QLatin1String("remarks"))
            db.run(QStringLiteral(
                "ALTER TABLE dev_prog ADD CONSTRAINT no_refused CHECK (remark_status <> 'refused')"));
        QPointer<TFullControl_forms> f = openOn<TFullControl_forms>(id);
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Initial"));
        if (what == QLatin1String("remarks"))
            child<QPlainTextEdit>(f, "sMemo1")->setPlainText(QStringLiteral("refused"));
        else if (what == QLatin1String("year"))
            child<QLineEdit>(f, "sEdit2")->setText(QStringLiteral("abcd"));
        else if (what == QLatin1String("amount"))
            child<AmountEdit>(f, "sCurrencyEdit2")->setAmount(QStringLiteral("99999999999999"));
        const QString before = snapshot();
        Msg::queueAnswers({QMessageBox::Yes, QMessageBox::Ok});
        f->onSaveClicked();
        const auto shown = Msg::takeShown();
        if (message.isEmpty()) {
            // Asked, then refused by the server: said in a sentence, its words under "Details".
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].icon, QMessageBox::Critical);
            QVERIFY(!shown[1].text.isEmpty());
            QVERIFY(shown[1].details.contains(what == QLatin1String("carry") ? QStringLiteral("no_q4")
                                                                             : QStringLiteral("no_refused")));
        } else {
            // Named by its field before anything is asked or written.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].icon, QMessageBox::Warning);
            QCOMPARE(shown[0].text, message);
            Msg::clearTestHook();
            Msg::setAutoAnswer(true, QMessageBox::No);
        }
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(snapshot(), before);
        QVERIFY(!DataCon->inTransaction());

        // The same window saves once the value is mended.
        if (what == QLatin1String("carry"))
            db.run(QStringLiteral("ALTER TABLE dev_prog DROP CONSTRAINT no_q4"));
        if (what == QLatin1String("remarks"))
            db.run(QStringLiteral("ALTER TABLE dev_prog DROP CONSTRAINT no_refused"));
        fillAll(f, QStringLiteral("1 Quarter"), QStringLiteral("Initial"));
        child<AmountEdit>(f, "sCurrencyEdit2")->setAmount(QStringLiteral("1"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(quartersOf(id).size(), 4);
    }

    void keysInTheListsOfTheStatusEditor()
    {
        DbFixture db;
        const qint64 id = newRow(currentYear());
        QPointer<TMoreDetail_Forms> more = openOn<TMoreDetail_Forms>(id);
        QTest::keyClicks(child<QComboBox>(more, "sComboBox3"), QStringLiteral("P"));
        QCOMPARE(child<QComboBox>(more, "sComboBox3")->currentIndex(), -1);
        delete more;
        QPointer<TFullControl_forms> full = openOn<TFullControl_forms>(id);
        QTest::keyClicks(child<QComboBox>(full, "sComboBox3"), QStringLiteral("P"));
        QCOMPARE(child<QComboBox>(full, "sComboBox3")->currentText(), QStringLiteral("Partial"));
        delete full;
    }
};

QTEST_MAIN(TestStatusEditor)
#include "tst_status_editor.moc"
