// The office register: the list and its search, the editor in both modes,
// and the delete rules.
#include "AddOff_Form.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "GridChecks.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "OfficeListModel.h"
#include "OfficeRules.h"
#include "Office_frame.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

qint64 addOffice(TDataCon& d, const QVariant& name, const QVariant& level = 0,
                 const QVariant& implementor = 0)
{
    return d
        .exec(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off, head_fname) "
                             "VALUES ($1, $2, $3, 'Head') RETURNING officeid"),
              {name, level, implementor})
        .integer(QStringLiteral("officeid"));
}

QStringList listedNames(TOffice_frames& frame)
{
    QStringList names;
    for (int r = 0; r < frame.listModel()->rowCount(); ++r)
        names << frame.listModel()->fieldText(r, QStringLiteral("off_name"));
    names.sort();
    return names;
}

void selectOffice(TOffice_frames& frame, qint64 id)
{
    auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
    for (int r = 0; r < frame.listModel()->rowCount(); ++r)
        if (frame.listModel()->fieldText(r, QStringLiteral("officeid")) == QString::number(id)) {
            grid->selectRow(r);
            return;
        }
    QFAIL("office not listed");
}

// An editor shown the way the frame shows it, without a modal loop.
QPointer<TAddOff_Forms> openEditor(const QString& status, const QString& id = {})
{
    return showForm<TAddOff_Forms>([&](TAddOff_Forms* f) {
        f->status = status;
        f->id_off = id;
    });
}

QLineEdit* edit(TAddOff_Forms* f, int n)
{
    return f->findChild<QLineEdit*>(QStringLiteral("sEdit%1").arg(n));
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Msg::Shown& s : Msg::takeShown())
        texts << s.text;
    return texts;
}

// A main window for the dialogs to be centred on.
class TestShell final : public MainShell
{
public:
    QWidget window;
    void setTabShown(Tab, bool) override {}
    void setTabStripVisible(bool) override {}
    void setTabStripEnabled(bool) override {}
    void refreshTabStrip() override {}
    void setGreeting(const QString&) override {}
    void endProgram() override {}
    QWidget* shellWindow() override { return &window; }
    void openProgramList(const QString&) override {}
};

} // namespace

class TestOfficeRegister final : public FormTest
{
    Q_OBJECT

private slots:
    void listAndColumns()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("Engineering"));
        addOffice(d, QVariant()); // no name: not listed
        TOffice_frames frame;
        frame.AfterCreation();
        QCOMPARE(listedNames(frame), QStringList{"Engineering"});
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QStringList shown;
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int logical = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(logical))
                shown << frame.listModel()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, (QStringList{"Office", "Contact", "Firstname", "Middlename", "Lastname", "Extname",
                                     "Position", "Signature"}));
        QVERIFY(grid->isColumnHidden(frame.listModel()->fieldColumn(QStringLiteral("officeid"))));
    }

    // Shown at its size for the first time, the list fits its columns to the
    // grid's width: no column runs off to the right.
    void columnsFitTheGridWhenShown()
    {
        DbFixture db;
        for (int i = 0; i < 12; ++i) // two-digit row numbers widen the row indicator
            addOffice(*db.data(), QStringLiteral("Office %1").arg(i));
        TOffice_frames frame;
        frame.AfterCreation();
        frame.resize(1000, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        QTRY_VERIFY(grid->isVisible());
        quorvel::test::verifyColumnsFitGrid(grid);
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty lists all")
            << "" << QStringList{"100% Health", "CityXHall", "City_Hall", "O'Neil Office", "Path\\Office"};
        QTest::newRow("contains, any case") << "hall" << QStringList{"CityXHall", "City_Hall"};
        QTest::newRow("underscore is itself") << "y_h" << QStringList{"City_Hall"};
        QTest::newRow("percent is itself") << "0%" << QStringList{"100% Health"};
        QTest::newRow("backslash") << "h\\o" << QStringList{"Path\\Office"};
        QTest::newRow("quote") << "o'n" << QStringList{"O'Neil Office"};
        QTest::newRow("500 characters") << QString(500, QLatin1Char('x')) << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        DbFixture db;
        TDataCon& d = *db.data();
        for (const char* n : {"100% Health", "City_Hall", "CityXHall", "O'Neil Office", "Path\\Office"})
            addOffice(d, QString::fromUtf8(n));
        TOffice_frames frame;
        frame.AfterCreation();
        frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"))->setText(typed);
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(listedNames(frame), expected);
    }

    void addSavesEveryValue()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        TOffice_frames frame;
        frame.AfterCreation();
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("save"));
        QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("sComboBox1"))->currentText(), QStringLiteral("0"));
        QCOMPARE(f->findChild<QToolButton*>(QStringLiteral("sSlider1"))->text(), QStringLiteral("NO"));
        for (int i = 1; i <= 10; ++i)
            edit(f, i)->setText(i == 1 ? QStringLiteral("O'Neil Office") : QStringLiteral("v%1 ").arg(i));
        f->findChild<QComboBox*>(QStringLiteral("sComboBox1"))->setCurrentIndex(3);
        f->findChild<QToolButton*>(QStringLiteral("sSlider1"))->click();
        QCOMPARE(f->findChild<QToolButton*>(QStringLiteral("sSlider1"))->text(), QStringLiteral("YES"));

        // No: nothing is sent, the editor stays.
        f->onSaveClicked();
        QCOMPARE(shownTexts(), QStringList{"Are you sure you want to save?"});
        QVERIFY(f->isVisible());
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices WHERE officeid <> 9999")).integer(QStringLiteral("n")),
                 qint64(0));

        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const DbResult r = d.exec(QStringLiteral("SELECT * FROM offices WHERE officeid <> 9999"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(QStringLiteral("off_name")), QStringLiteral("O'Neil Office"));
        QCOMPARE(r.text(QStringLiteral("sig_display")), QStringLiteral("v10 ")); // not trimmed
        QCOMPARE(r.text(QStringLiteral("off_short")), QStringLiteral("v2 "));
        QCOMPARE(r.integer(QStringLiteral("oper_res")), qint64(3));
        QCOMPARE(r.integer(QStringLiteral("implementor_off")), qint64(1));
        QCOMPARE(listedNames(frame), QStringList{"O'Neil Office"}); // list refreshed
    }

    void emptyOfficeSavesEmptyTexts()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("save"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QTRY_VERIFY(f.isNull());
        const DbResult r = d.exec(QStringLiteral("SELECT * FROM offices WHERE officeid <> 9999"));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(!r.isNull(QStringLiteral("off_name")));
        QCOMPARE(r.text(QStringLiteral("off_name")), QString());
        QCOMPARE(r.integer(QStringLiteral("oper_res")), qint64(0));
        QCOMPARE(r.integer(QStringLiteral("implementor_off")), qint64(0));
    }

    void editReadsAndUpdatesOnlyThatOffice_data()
    {
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QVariant>("implementor");
        QTest::addColumn<QString>("levelShown");
        QTest::addColumn<QString>("switchShown");
        QTest::newRow("level 2, implementing") << QVariant(2) << QVariant(1) << "2"
                                               << "YES";
        QTest::newRow("flag 0") << QVariant(4) << QVariant(0) << "4"
                                << "NO";
        QTest::newRow("flag null") << QVariant(0) << QVariant() << "0"
                                   << "NO";
        QTest::newRow("flag 2") << QVariant(1) << QVariant(2) << "1"
                                << "NO";
    }
    void editReadsAndUpdatesOnlyThatOffice()
    {
        QFETCH(QVariant, level);
        QFETCH(QVariant, implementor);
        QFETCH(QString, levelShown);
        QFETCH(QString, switchShown);
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 id = addOffice(d, QStringLiteral("Engineering"), level, implementor);
        const qint64 other = addOffice(d, QStringLiteral("Health"), 1, 1);
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("edit"), QString::number(id));
        QVERIFY(f->isEnabled());
        QCOMPARE(edit(f, 1)->text(), QStringLiteral("Engineering"));
        QCOMPARE(edit(f, 5)->text(), QStringLiteral("Head"));
        QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("sComboBox1"))->currentText(), levelShown);
        QCOMPARE(f->findChild<QToolButton*>(QStringLiteral("sSlider1"))->text(), switchShown);
        edit(f, 1)->setText(QStringLiteral("City Engineering"));
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        QCOMPARE(shownTexts(), QStringList{"Are you sure you want to update?"});
        QTRY_VERIFY(f.isNull());
        const DbResult r =
            d.exec(QStringLiteral("SELECT off_name, implementor_off FROM offices WHERE officeid = $1"), {id});
        QCOMPARE(r.text(QStringLiteral("off_name")), QStringLiteral("City Engineering"));
        QCOMPARE(r.integer(QStringLiteral("implementor_off")), qint64(switchShown == QLatin1String("YES")));
        QCOMPARE(d.exec(QStringLiteral("SELECT off_name FROM offices WHERE officeid = $1"), {other})
                     .text(QStringLiteral("off_name")),
                 QStringLiteral("Health"));
    }

    void levelOutsideTheRangeIsRefused()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 id = addOffice(d, QStringLiteral("Odd"), 7, 0);
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("edit"), QString::number(id));
        QCOMPARE(f->findChild<QComboBox*>(QStringLiteral("sComboBox1"))->currentText(), QString());
        Msg::queueAnswers({QMessageBox::Yes});
        f->onSaveClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].text, QStringLiteral("Choose a control level from 0 to 4."));
        QVERIFY(f->isVisible());
        QVERIFY(f->findChild<QWidget*>(QStringLiteral("sButton1"))->isEnabled());
        QCOMPARE(d.exec(QStringLiteral("SELECT oper_res FROM offices WHERE officeid <> 9999")).integer(QStringLiteral("oper_res")),
                 qint64(7));
        delete f.data();
    }

    void levelBoxIgnoresTypedKeys()
    {
        DbFixture db;
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("save"));
        auto* box = f->findChild<QComboBox*>(QStringLiteral("sComboBox1"));
        QTest::keyClicks(box, QStringLiteral("3"));
        QCOMPARE(box->currentText(), QStringLiteral("0"));
        delete f.data();
    }

    void editorOpensCentredOnTheMainWindow()
    {
        TestShell shell;
        shell.window.setGeometry(40, 30, 1000, 760);
        shell.window.show();
        setMainShell(&shell);
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("save"));
        setMainShell(nullptr);
        const QPoint offset = f->frameGeometry().center() - shell.window.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
        delete f.data();
    }

    void failedReadShowsTheErrorAndCloses()
    {
        DbFixture db;
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("edit"), QStringLiteral("not a number"));
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY2(shown[0].details.contains(QLatin1String("integer")), qPrintable(shown[0].details));
        QTRY_VERIFY(f.isNull());
    }

    void officeGoneMeanwhile()
    {
        DbFixture db;
        QPointer<TAddOff_Forms> f = openEditor(QStringLiteral("edit"), QStringLiteral("4242"));
        QCOMPARE(shownTexts(), QStringList{"This office no longer exists."});
        QTRY_VERIFY(f.isNull());
    }

    void deleteRules()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 free = addOffice(d, QStringLiteral("Free"));
        const qint64 withAccount = addOffice(d, QStringLiteral("With account"));
        const qint64 withProgram = addOffice(d, QStringLiteral("With program"));
        d.exec(QStringLiteral("INSERT INTO end_user (usernames, officeid) VALUES ('u', $1)"), {withAccount});
        d.exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('Road', $1)"),
               {withProgram});
        TOffice_frames frame;
        frame.AfterCreation();

        // Nothing selected: nothing happens.
        frame.onDeleteClicked();
        frame.onEditClicked();
        QVERIFY(Msg::takeShown().isEmpty());

        // An office that cannot go is refused before anything is asked.
        selectOffice(frame, withAccount);
        frame.onDeleteClicked();
        QCOMPARE(shownTexts(),
                 (QStringList{"Unable to delete this office: user accounts are registered under it."}));
        selectOffice(frame, withProgram);
        frame.onDeleteClicked();
        QCOMPARE(shownTexts(),
                 (QStringList{"Unable to delete this office: programs/projects are recorded under it."}));
        QCOMPARE(listedNames(frame).size(), 3);

        selectOffice(frame, free);
        frame.onDeleteClicked(); // answered No
        QCOMPARE(listedNames(frame).size(), 3);
        Msg::queueAnswers({QMessageBox::Yes});
        frame.onDeleteClicked();
        QCOMPARE(listedNames(frame), (QStringList{"With account", "With program"}));

        QCOMPARE(OfficeRules::remove(d, QString::number(free)), OfficeRules::DeleteResult::Missing);
    }
};

QTEST_MAIN(TestOfficeRegister)
#include "tst_office_register.moc"
