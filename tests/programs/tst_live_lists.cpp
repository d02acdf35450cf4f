// The open lists follow other clients: the program list and the office
// register refresh within about a second of another connection's commit,
// keeping the selected row, the scroll position and the search; and the
// history windows they open show who changed what.
#include "DbFixture.h"
#include "History_form.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "OfficeListModel.h"
#include "Office_frame.h"
#include "ProgramRows.h"
#include "Session.h"
#include "SignIn.h"
#include "TransactionListModel.h"
#include "TransactionOp_Form.h"
#include "Transaction_frame.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

int rowOfKey(QAbstractItemModel* model, const QString& keyField, qint64 key,
             const std::function<QString(int, const QString&)>& field)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (field(r, keyField).toLongLong() == key)
            return r;
    return -1;
}

} // namespace

class TestLiveLists final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::No);
    }
    void cleanup()
    {
        closeOpenDialogs();
        Msg::clearTestHook();
    }

    void programListFollowsOthers_data();
    void programListFollowsOthers();
    void officeRegisterFollowsOthers();
    void historyWindows_data();
    void historyWindows();
    void chooserAndShortcutOpenHistory();
};

void TestLiveLists::programListFollowsOthers_data()
{
    QTest::addColumn<QString>("search"); // typed into the search box before; empty: none
    QTest::addColumn<int>("expectedRows");
    QTest::newRow("whole list") << QString() << 152;
    QTest::newRow("searched by title") << "Road" << 101;
}

void TestLiveLists::programListFollowsOthers()
{
    QFETCH(QString, search);
    QFETCH(int, expectedRows);
    DbFixture db;
    TDataCon& d = *db.data();
    const qint64 cpdo = addOffice(d, QStringLiteral("CPDO"), 1, 0);
    for (int i = 0; i < 100; ++i)
        addRow(d, {{"title_dev", QStringLiteral("Road %1").arg(i)}, {"officeid", cpdo}, {"bud_year", 2025}});
    for (int i = 0; i < 50; ++i)
        addRow(d,
               {{"title_dev", QStringLiteral("Bridge %1").arg(i)}, {"officeid", cpdo}, {"bud_year", 2025}});
    db.signInAs(cpdo);

    TTransactionOp_Forms chooser;
    TransactionOp_Forms = &chooser;
    TTransaction_frames frame;
    frame.resize(900, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    if (!search.isEmpty()) {
        auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
        edit->setText(search);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
    TransactionListModel* model = frame.listModel();
    const auto field = [model](int r, const QString& f) { return model->fieldText(r, f); };
    // A row far down, selected and scrolled to.
    const int pick = model->rowCount() - 10;
    const qint64 picked = field(pick, QStringLiteral("dev_progid")).toLongLong();
    grid->selectRow(pick);
    grid->scrollTo(model->index(pick, 4));
    const int scroll = grid->verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    const int before = model->rowCount();

    // Another client adds rows before the picked one's place and renames it.
    auto other = db.connectAnother();
    other->exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('Road new', $1), "
                               "('Bridge new', $1)"),
                {cpdo});
    other->exec(QStringLiteral("UPDATE dev_prog SET remark_status = 'theirs' WHERE dev_progid = $1"),
                {picked});
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() != before, 1500);
    QCOMPARE(model->rowCount(), expectedRows);
    const int now = rowOfKey(model, QStringLiteral("dev_progid"), picked, field);
    QVERIFY(now >= 0);
    QCOMPARE(grid->currentIndex().row(), now);
    QVERIFY(grid->selectionModel()->isRowSelected(now, {}));
    QCOMPARE(field(now, QStringLiteral("remark_status")), QStringLiteral("theirs"));
    QCOMPARE(grid->verticalScrollBar()->value(), scroll);
    if (!search.isEmpty()) {
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY(field(r, QStringLiteral("title_dev")).startsWith(search));
    }
    TransactionOp_Forms = nullptr;
}

void TestLiveLists::officeRegisterFollowsOthers()
{
    DbFixture db;
    TDataCon& d = *db.data();
    for (int i = 0; i < 30; ++i)
        addOffice(d, QStringLiteral("Office of %1").arg(i), 0, 0);
    const qint64 kept = addOffice(d, QStringLiteral("Treasurer's Office"), 0, 1);
    TOffice_frames frame;
    frame.resize(800, 400);
    frame.show();
    frame.AfterCreation();
    auto* search = frame.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
    search->setText(QStringLiteral("office"));
    auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
    auto* model = frame.listModel();
    const auto field = [model](int r, const QString& f) { return model->fieldText(r, f); };
    const int at = rowOfKey(model, QStringLiteral("officeid"), kept, field);
    QVERIFY(at >= 0);
    grid->selectRow(at);
    const int before = model->rowCount();

    auto other = db.connectAnother();
    other->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Assessor''s Office'), ('Zoo')"));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 1, 1500); // the search still applies: no "Zoo"
    const int now = rowOfKey(model, QStringLiteral("officeid"), kept, field);
    QCOMPARE(grid->currentIndex().row(), now);
    QCOMPARE(search->text(), QStringLiteral("office"));
    // Its own changes refresh by themselves; a notice of its own is not needed.
    d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Own office')"));
    QTest::qWait(800);
    QCOMPARE(model->rowCount(), before + 1);
}

void TestLiveLists::historyWindows_data()
{
    QTest::addColumn<int>("view");
    QTest::newRow("chain") << int(THistory_forms::View::Chain);
    QTest::newRow("office") << int(THistory_forms::View::Office);
    QTest::newRow("deleted programs") << int(THistory_forms::View::DeletedPrograms);
}

void TestLiveLists::historyWindows()
{
    QFETCH(int, view);
    DbFixture db;
    // Maria (level 1) makes every change under her own login.
    const qint64 cpdo = addOffice(*db.data(), QStringLiteral("CPDO"), 1, 0);
    db.signInAs(cpdo, QStringLiteral("maria"));
    TDataCon& d = *DataCon;
    const qint64 office = addOffice(d, QStringLiteral("Health"), 0, 1);
    d.exec(QStringLiteral("UPDATE offices SET head_lname = 'Santos' WHERE officeid = $1"), {office});
    const qint64 head = addHead(d, {{"title_dev", "Clinic"}, {"officeid", office}, {"bud_year", 2025}});
    const qint64 later = addRow(d, {{"title_dev", "Clinic"},
                                    {"officeid", office},
                                    {"devs_progid", head},
                                    {"implement_period", "2 Quarter"},
                                    {"exclucive_years", "2025-01-01"}});
    d.exec(QStringLiteral("UPDATE dev_prog SET disbursement = 1234567.5, estimate_comp = '2025-1-01' WHERE "
                          "dev_progid = $1"),
           {later});
    d.exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {later});

    const auto v = THistory_forms::View(view);
    THistory_forms window(v, v == THistory_forms::View::Office ? office : head);
    const QStringList titles = THistory_forms::columnTitles(v);
    const int changeColumn = titles.indexOf(QStringLiteral("Old → New"));
    const int fieldColumn = titles.indexOf(QStringLiteral("Field"));
    const int userColumn = titles.indexOf(QStringLiteral("User"));
    QVERIFY(window.lineCount() > 0);
    for (int l = 0; l < window.lineCount(); ++l)
        QCOMPARE(window.cellText(l, userColumn), QStringLiteral("maria"));
    QStringList shown;
    for (int l = 0; l < window.lineCount(); ++l)
        shown << window.cellText(l, fieldColumn) + QStringLiteral(": ") + window.cellText(l, changeColumn);
    switch (v) {
    case THistory_forms::View::Office:
        QCOMPARE(shown.first(), QStringLiteral("Lastname: → Santos")); // newest first
        QVERIFY(shown.contains(QStringLiteral("Officename: → Health")));
        break;
    case THistory_forms::View::Chain:
        // Newest first: the delete, with what the row held.
        QCOMPARE(window.cellText(0, titles.indexOf(QStringLiteral("Action"))), QStringLiteral("deleted"));
        QCOMPARE(window.cellText(0, titles.indexOf(QStringLiteral("Quarter"))),
                 QStringLiteral("2 Quarter 2025"));
        QVERIFY(shown.contains(QStringLiteral("Disbursement: → 1,234,567.50")));
        QVERIFY(shown.contains(QStringLiteral("Estimated of Completion: → Jan, 2025")));
        QVERIFY(shown.contains(QStringLiteral("Disbursement: 1,234,567.50")));
        break;
    case THistory_forms::View::DeletedPrograms:
        QCOMPARE(window.cellText(0, titles.indexOf(QStringLiteral("Program"))), QStringLiteral("Clinic"));
        QVERIFY(shown.contains(QStringLiteral("Disbursement: 1,234,567.50")));
        QVERIFY(!shown.contains(QStringLiteral("Title: → Clinic"))); // only the deletion
        break;
    }
}

void TestLiveLists::chooserAndShortcutOpenHistory()
{
    DbFixture db;
    TDataCon& d = *db.data();
    const qint64 cpdo = addOffice(d, QStringLiteral("CPDO"), 1, 0);
    const qint64 head = addHead(d, {{"title_dev", "Market"}, {"officeid", cpdo}});
    d.exec(QStringLiteral("UPDATE dev_prog SET remark_status = 'moved' WHERE dev_progid = $1"), {head});
    db.signInAs(cpdo);
    TTransactionOp_Forms chooser;
    TransactionOp_Forms = &chooser;
    TTransaction_frames frame;
    frame.resize(900, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // From the chooser: the chain's history.
    chooser.id = QString::number(head);
    chooser.sub_id = QString::number(head);
    ModalWatcher watcher;
    int lines = -1;
    watcher.whenShown<THistory_forms>([&](THistory_forms* w) {
        lines = w->lineCount();
        w->close();
    });
    chooser.findChild<QToolButton*>(QStringLiteral("historyButton"))->click();
    QVERIFY(watcher.seen() == 1);
    QVERIFY(lines >= 2);

    // Ctrl+H on the selected row.
    auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    grid->setFocus();
    grid->selectRow(0);
    watcher.whenShown<THistory_forms>([&](THistory_forms* w) { w->close(); });
    QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(watcher.seen(), 2);

    // Level 1 has "Deleted programs".
    auto* deleted = frame.findChild<QToolButton*>(QStringLiteral("deletedProgramsButton"));
    QVERIFY(deleted && deleted->isVisible());
    TransactionOp_Forms = nullptr;
}

QTEST_MAIN(TestLiveLists)
#include "tst_live_lists.moc"
