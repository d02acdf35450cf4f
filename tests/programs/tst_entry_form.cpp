// The program entry form against a real server: the office list, the silent
// checks, the insert and update with what is trimmed and what is not, the
// question, the refresh of the list, and bad input.
#include "Child.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "NewDevProg_Form.h"
#include "ProgramEntry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// Two implementing offices (one with a quote and non-ASCII in its name) and
// one that does not implement programs.
void seedOffices(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
        "VALUES (1, 'Engineering Office', 0, 1), (2, 'O''Brien Señor Office', 0, 1), "
        "(3, 'Planning Office', 1, 0)"));
}

TNewDevProg_Forms* openForm(const QString& status, qint64 ids = 0)
{
    return showForm<TNewDevProg_Forms>([&](TNewDevProg_Forms* f) {
        f->status = status;
        f->ids = ids;
    });
}

void chooseOffice(TNewDevProg_Forms* f, const QString& name)
{
    const int i = child<QComboBox>(f, "sComboBox3")->findText(name);
    QVERIFY(i >= 0);
    child<QComboBox>(f, "sComboBox3")->setCurrentIndex(i);
    emit child<QComboBox>(f, "sComboBox3")->activated(i);
}

void fill(TNewDevProg_Forms* f, const QString& year, int type, const QString& title, const QString& loc,
          const QString& benef, const QString& office)
{
    child<QLineEdit>(f, "sEdit1")->setText(year);
    child<QComboBox>(f, "sComboBox1")->setCurrentIndex(type);
    child<QLineEdit>(f, "sEdit2")->setText(title);
    child<QLineEdit>(f, "sEdit3")->setText(loc);
    child<QLineEdit>(f, "sEdit4")->setText(benef);
    if (!office.isEmpty())
        chooseOffice(f, office);
}

qint64 rowCount()
{
    return DataCon->exec(QStringLiteral("SELECT count(*) AS n FROM dev_prog")).integer("n");
}
} // namespace

class TestEntryForm final : public FormTest
{
    Q_OBJECT

private slots:
    void officeListHoldsImplementingOfficesInOrder()
    {
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        QStringList items;
        for (int i = 0; i < child<QComboBox>(f, "sComboBox3")->count(); ++i)
            items << child<QComboBox>(f, "sComboBox3")->itemText(i);
        QCOMPARE(items, (QStringList{"Engineering Office", QStringLiteral("O'Brien Señor Office")}));
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->count(), 2);
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentIndex(), -1);
        delete f;
    }

    void insertTrimsOnlyTheTitle()
    {
        DbFixture db;
        seedOffices(db);
        DataCon->Transactions->setSql(DataCon->Transactions->sql() +
                                      QStringLiteral(" where officeid = :value ORDER BY dev_progid"));
        DataCon->Transactions->setParam(QStringLiteral("value"), QStringLiteral("2"));
        DataCon->Transactions->open();
        QCOMPARE(DataCon->Transactions->result().rowCount(), 0);

        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        fill(f, QStringLiteral("2025"), 1, QStringLiteral("  Road \"Ñandú\" O'Neil  "),
             QStringLiteral("  Purok 3 "), QStringLiteral(" 1,200 families"),
             QStringLiteral("O'Brien Señor Office"));
        QCOMPARE(f->off_id, qint64(2));
        Msg::queueAnswers({QMessageBox::Yes});
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].title, QString());
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure you want to save?"));
        QVERIFY(f->isHidden());
        QTRY_VERIFY(f.isNull()); // freed on close

        const DbResult r = DataCon->exec(
            QStringLiteral("SELECT bud_year, type_dev, title_dev, specific_loc, num_benef, officeid, "
                           "devs_progid IS NULL AND exclucive_years IS NULL AND implement_period IS NULL AND "
                           "dis_status IS NULL "
                           "AND mode_dev IS NULL AND estimate_comp IS NULL AND remark_status IS NULL AND "
                           "appropriation IS NULL "
                           "AND obligation IS NULL AND disbursement IS NULL AND encode_dates IS NULL AS "
                           "all_null FROM dev_prog"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.integer("bud_year"), qint64(2025));
        QCOMPARE(r.text("type_dev"), QStringLiteral("Non-infrastructure"));
        QCOMPARE(r.text("title_dev"), QStringLiteral("Road \"Ñandú\" O'Neil"));
        QCOMPARE(r.text("specific_loc"), QStringLiteral("  Purok 3 "));
        QCOMPARE(r.text("num_benef"), QStringLiteral(" 1,200 families"));
        QCOMPARE(r.integer("officeid"), qint64(2));
        QCOMPARE(r.text("all_null"), QStringLiteral("t"));
        // The list was opened again under its filter.
        QCOMPARE(DataCon->Transactions->result().rowCount(), 1);
    }

    void missingInputDoesNothing_data()
    {
        QTest::addColumn<int>("gap");
        QTest::newRow("budget year") << 0;
        QTest::newRow("type") << 1;
        QTest::newRow("title") << 2;
        QTest::newRow("location") << 3;
        QTest::newRow("beneficiaries") << 4;
        QTest::newRow("office") << 5;
    }
    void missingInputDoesNothing()
    {
        QFETCH(int, gap);
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        fill(f, gap == 0 ? QString() : QStringLiteral("2025"), gap == 1 ? -1 : 0,
             gap == 2 ? QString() : QStringLiteral("T"), gap == 3 ? QString() : QStringLiteral("L"),
             gap == 4 ? QString() : QStringLiteral("5"),
             gap == 5 ? QString() : QStringLiteral("Engineering Office"));
        Msg::setAutoAnswer(true, QMessageBox::Yes);
        f->onSaveClicked();
        QVERIFY(Msg::takeShown().isEmpty()); // silent
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(rowCount(), qint64(0));

        delete f;
    }

    void blanksCountAsFilledIn()
    {
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        fill(f, QStringLiteral("2025"), 0, QStringLiteral("   "), QStringLiteral(" "), QStringLiteral(" "),
             QStringLiteral("Engineering Office"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QCOMPARE(Msg::takeShown().size(), 1);
        QTRY_VERIFY(f.isNull());
        const DbResult r = DataCon->exec(QStringLiteral("SELECT title_dev, specific_loc FROM dev_prog"));
        QCOMPARE(r.text("title_dev"), QString());
        QCOMPARE(r.text("specific_loc"), QStringLiteral(" "));
    }

    void noKeepsTheWindowAndItsInputs()
    {
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        fill(f, QStringLiteral("2025"), 0, QStringLiteral("Title"), QStringLiteral("Loc"),
             QStringLiteral("7"), QStringLiteral("Engineering Office"));
        Msg::queueAnswers({QMessageBox::No});
        f->onSaveClicked();
        QCOMPARE(Msg::takeShown().size(), 1);
        QVERIFY(f->isVisible());
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->text(), QStringLiteral("Title"));
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(rowCount(), qint64(0));
        delete f;
    }

    void badBudgetYearShowsServerErrorAndWritesNothing()
    {
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        fill(f, QStringLiteral("20x4"), 0, QStringLiteral("Title"), QStringLiteral("Loc"),
             QStringLiteral("7"), QStringLiteral("Engineering Office"));
        Msg::queueAnswers({QMessageBox::Yes, QMessageBox::Ok});
        f->onSaveClicked();
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].icon, QMessageBox::Critical);
        // Said in a sentence; the server's own words under "Details".
        QVERIFY2(shown[1].details.contains(QStringLiteral("20x4")), qPrintable(shown[1].details));
        QVERIFY(!shown[1].text.contains(QStringLiteral("syntax")));
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QCOMPARE(rowCount(), qint64(0));
        delete f;
    }

    void editLoadsAndChangesOnlyThatRow()
    {
        DbFixture db;
        seedOffices(db);
        db.run(QStringLiteral(
            "INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, num_benef, "
            "officeid, "
            "mode_dev, devs_progid, implement_period) OVERRIDING SYSTEM VALUE VALUES "
            "(10, 2024, 'Infrastructure', 'Bridge', 'Sitio A', '100', 1, 'Contract', 10, '1 Quarter'), "
            "(11, 2024, 'Infrastructure', 'Bridge', 'Sitio A', '100', 1, 'Contract', 10, '2 Quarter')"));
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("edit"), 11);
        QCOMPARE(child<QLineEdit>(f, "sEdit1")->text(), QStringLiteral("2024"));
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentText(), QStringLiteral("Infrastructure"));
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->text(), QStringLiteral("Bridge"));
        QCOMPARE(child<QLineEdit>(f, "sEdit3")->text(), QStringLiteral("Sitio A"));
        QCOMPARE(child<QLineEdit>(f, "sEdit4")->text(), QStringLiteral("100"));
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentText(), QStringLiteral("Engineering Office"));
        QCOMPARE(f->off_id, qint64(1));

        child<QLineEdit>(f, "sEdit2")->setText(QStringLiteral(" New bridge 'Ñ' "));
        chooseOffice(f, QStringLiteral("O'Brien Señor Office"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const DbResult r = DataCon->exec(QStringLiteral(
            "SELECT dev_progid, title_dev, officeid, mode_dev FROM dev_prog ORDER BY dev_progid"));
        QCOMPARE(r.text(0, "title_dev"), QStringLiteral("Bridge"));
        QCOMPARE(r.integer(0, "officeid"), qint64(1));
        QCOMPARE(r.text(1, "title_dev"), QStringLiteral("New bridge 'Ñ'"));
        QCOMPARE(r.integer(1, "officeid"), qint64(2));
        QCOMPARE(r.text(1, "mode_dev"), QStringLiteral("Contract"));
    }

    void editOfRowOfNonImplementingOfficeNeedsAnOffice()
    {
        DbFixture db;
        seedOffices(db);
        db.run(
            QStringLiteral("INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, "
                           "num_benef, officeid) OVERRIDING SYSTEM VALUE VALUES "
                           "(5, 2024, 'Infrastructure', 'Hall', 'Centro', '9', 3)"));
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("edit"), 5);
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->text(), QStringLiteral("Hall"));
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentIndex(), -1);
        Msg::setAutoAnswer(true, QMessageBox::Yes);
        f->onSaveClicked();
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(f->isVisible());
        chooseOffice(f, QStringLiteral("Engineering Office"));
        f->onSaveClicked();
        QCOMPARE(Msg::takeShown().size(), 1);
        QTRY_VERIFY(f.isNull());
        QCOMPARE(DataCon->exec(QStringLiteral("SELECT officeid FROM dev_prog")).integer("officeid"),
                 qint64(1));
    }

    void keysInTheListsAreSwallowed()
    {
        DbFixture db;
        seedOffices(db);
        QPointer<TNewDevProg_Forms> f = openForm(QStringLiteral("save"));
        QTest::keyClicks(child<QComboBox>(f, "sComboBox1"), QStringLiteral("N"));
        QTest::keyClicks(child<QComboBox>(f, "sComboBox3"), QStringLiteral("O"));
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(f, "sComboBox3")->currentIndex(), -1);
        QVERIFY(!child<QLineEdit>(f, "sEdit1")->accessibleName().isEmpty());
        QVERIFY(!child<QComboBox>(f, "sComboBox3")->accessibleName().isEmpty());
        delete f;
    }
};

QTEST_MAIN(TestEntryForm)
#include "tst_entry_form.moc"
