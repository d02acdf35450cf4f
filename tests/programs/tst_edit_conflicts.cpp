// No silent overwrites, through the real editors: another client changes the
// row while the editor is open; "Save" then writes nothing and shows who
// changed it, theirs against mine, and each of the three choices does what
// it says. Two clients: the editor's connection and another one.
#include "AccountingDetail_Form.h"
#include "AddOff_Form.h"
#include "AmountEdit.h"
#include "BudgetDetail_Form.h"
#include "Child.h"
#include "Conflict_form.h"
#include "DbFixture.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"
#include "OfficeListModel.h"
#include "Office_frame.h"
#include "ProgramRows.h"
#include "Session.h"
#include "SignIn.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(TConflict_forms::Choice)

namespace {

enum class Editor { Budget, Accounting, Status, FullControl, Entry, Office };

struct Rows
{
    qint64 office = 0;
    qint64 head = 0;
    qint64 row = 0;
};

Rows seed(TDataCon& d)
{
    Rows r;
    r.office = addOffice(d, QStringLiteral("City Engineering"), 0, 1);
    const QString year = yearDate(0);
    const QVariantMap common = {{"bud_year", 2025},        {"type_dev", "Infrastructure"},
                                {"title_dev", "Drainage"}, {"specific_loc", "Zone 1"},
                                {"num_benef", "40"},       {"mode_dev", "Contract"},
                                {"officeid", r.office},    {"estimate_comp", "2025-06-01"},
                                {"remark_status", "orig"}, {"dis_status", "Initial"},
                                {"exclucive_years", year}, {"appropriation", 5},
                                {"disbursement", 5}};
    QVariantMap head = common;
    head.insert("implement_period", "1 Quarter");
    r.head = addHead(d, head);
    QVariantMap row = common;
    row.insert("implement_period", "2 Quarter");
    row.insert("devs_progid", r.head);
    r.row = addRow(d, row);
    QVariantMap later = common;
    later.insert("implement_period", "3 Quarter");
    later.insert("devs_progid", r.head);
    addRow(d, later);
    return r;
}

// "me" and "them": two level-1 users, each under their own login; the
// windows run as me.
std::unique_ptr<TDataCon> meAndThem(DbFixture& db)
{
    const qint64 cpdo = addOffice(db.admin(), QStringLiteral("CPDO"), 1, 0);
    db.signInAs(cpdo, QStringLiteral("me"));
    return db.connectAs(db.addPerson(QStringLiteral("them"), cpdo));
}

QDialog* open(Editor e, const Rows& r)
{
    QDialog* f = nullptr;
    const QString id = QString::number(r.row);
    switch (e) {
    case Editor::Budget: {
        auto* b = new TBudgetDetail_Forms;
        b->ids = id;
        f = b;
        break;
    }
    case Editor::Accounting: {
        auto* a = new TAccountingDetail_Forms;
        a->ids = id;
        f = a;
        break;
    }
    case Editor::Status:
    case Editor::FullControl: {
        StatusEditorForm* s = e == Editor::Status ? static_cast<StatusEditorForm*>(new TMoreDetail_Forms)
                                                  : new TFullControl_forms;
        s->ex_years = QStringLiteral("2025");
        s->ids = id;
        s->sub_ids = QString::number(r.head);
        f = s;
        break;
    }
    case Editor::Entry: {
        auto* n = new TNewDevProg_Forms;
        n->status = QStringLiteral("edit");
        n->ids = r.row;
        f = n;
        break;
    }
    case Editor::Office: {
        auto* o = new TAddOff_Forms;
        o->status = QStringLiteral("edit");
        o->id_off = QString::number(r.office);
        f = o;
        break;
    }
    }
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return f;
}

// The editor's input that the test types into, its column and values.
struct Target
{
    QString column; // in dev_prog or offices
    QString mine;
    QString theirs;
    QString caption; // in the conflict window
};

Target target(Editor e)
{
    switch (e) {
    case Editor::Budget:
        return {QStringLiteral("appropriation"), QStringLiteral("111"), QStringLiteral("222"),
                QStringLiteral("Appropriation")};
    case Editor::Accounting:
    case Editor::FullControl:
        return {QStringLiteral("disbursement"), QStringLiteral("111"), QStringLiteral("222"),
                QStringLiteral("Disbursement")};
    case Editor::Status:
        return {QStringLiteral("remark_status"), QStringLiteral("mine"), QStringLiteral("theirs"),
                QStringLiteral("Remarks")};
    case Editor::Entry:
        return {QStringLiteral("title_dev"), QStringLiteral("mine"), QStringLiteral("theirs"),
                QStringLiteral("Title")};
    case Editor::Office:
        return {QStringLiteral("off_name"), QStringLiteral("mine"), QStringLiteral("theirs"),
                QStringLiteral("Officename")};
    }
    return {};
}

void type(Editor e, QDialog* f, const QString& value)
{
    switch (e) {
    case Editor::Budget:
    case Editor::Accounting:
        child<AmountEdit>(f, "sEdit1")->setAmount(value);
        return;
    case Editor::FullControl:
        child<AmountEdit>(f, "sCurrencyEdit3")->setAmount(value);
        return;
    case Editor::Status:
        child<QPlainTextEdit>(f, "sMemo1")->setPlainText(value);
        return;
    case Editor::Entry:
        child<QLineEdit>(f, "sEdit2")->setText(value);
        return;
    case Editor::Office:
        child<QLineEdit>(f, "sEdit1")->setText(value);
        return;
    }
}

QString typed(Editor e, QDialog* f)
{
    switch (e) {
    case Editor::Budget:
    case Editor::Accounting:
        return child<AmountEdit>(f, "sEdit1")->amount();
    case Editor::FullControl:
        return child<AmountEdit>(f, "sCurrencyEdit3")->amount();
    case Editor::Status:
        return child<QPlainTextEdit>(f, "sMemo1")->toPlainText();
    case Editor::Entry:
        return child<QLineEdit>(f, "sEdit2")->text();
    case Editor::Office:
        return child<QLineEdit>(f, "sEdit1")->text();
    }
    return {};
}

QString stored(Editor e, TDataCon& d, const Rows& r)
{
    const Target t = target(e);
    if (e == Editor::Office)
        return d
            .exec(QStringLiteral("SELECT %1 AS v FROM offices WHERE officeid = $1").arg(t.column), {r.office})
            .text(QStringLiteral("v"));
    const QString cast =
        t.column == QLatin1String("appropriation") || t.column == QLatin1String("disbursement")
            ? QStringLiteral("::int")
            : QString();
    return d
        .exec(QStringLiteral("SELECT %1%2 AS v FROM dev_prog WHERE dev_progid = $1").arg(t.column, cast),
              {r.row})
        .text(QStringLiteral("v"));
}

void theyWrite(Editor e, TDataCon& them, const Rows& r)
{
    const Target t = target(e);
    if (e == Editor::Office)
        them.exec(QStringLiteral("UPDATE offices SET %1 = $1 WHERE officeid = $2").arg(t.column),
                  {t.theirs, r.office});
    else
        them.exec(QStringLiteral("UPDATE dev_prog SET %1 = $1 WHERE dev_progid = $2").arg(t.column),
                  {t.theirs, r.row});
}

void pressSave(QDialog* f)
{
    Msg::queueAnswers({QMessageBox::Yes});
    child<QPushButton>(f, "sButton1")->click();
}

// Another field of the same editor than its target: their change of it must
// outlive "Save mine anyway".
Target otherTarget(Editor e)
{
    switch (e) {
    case Editor::Budget:
        return {QStringLiteral("obligation"), QString(), QStringLiteral("7"), QStringLiteral("Obligation")};
    case Editor::FullControl:
        return {QStringLiteral("remark_status"), QString(), QStringLiteral("theirs"),
                QStringLiteral("Remarks")};
    case Editor::Status:
        return {QStringLiteral("num_benef"), QString(), QStringLiteral("99"),
                QStringLiteral("Number of Beneficiaries")};
    case Editor::Entry:
        return {QStringLiteral("specific_loc"), QString(), QStringLiteral("theirs"),
                QStringLiteral("Location")};
    case Editor::Office:
        return {QStringLiteral("off_contact"), QString(), QStringLiteral("theirs"),
                QStringLiteral("Contact")};
    case Editor::Accounting:
        break; // one field only
    }
    return {};
}

QString storedColumn(TDataCon& d, const Rows& r, bool office, const QString& column)
{
    const QString cast = column == QLatin1String("obligation") ? QStringLiteral("::int") : QString();
    return office ? d.exec(QStringLiteral("SELECT %1 AS v FROM offices WHERE officeid = $1").arg(column),
                           {r.office})
                        .text(QStringLiteral("v"))
                  : d.exec(QStringLiteral("SELECT %1%2 AS v FROM dev_prog WHERE dev_progid = $1")
                               .arg(column, cast),
                           {r.row})
                        .text(QStringLiteral("v"));
}

const TConflict_forms::Field* fieldNamed(const QList<TConflict_forms::Field>& fields, const QString& caption)
{
    for (const TConflict_forms::Field& f : fields)
        if (f.caption == caption)
            return &f;
    return nullptr;
}

// The rows of the real conflict window's table: caption -> "Changed by", and
// which captions are in bold (the real conflicts).
struct WindowRows
{
    QMap<QString, QString> changedBy;
    QStringList bold;
};
WindowRows windowRows(TConflict_forms* w)
{
    WindowRows rows;
    auto* table = child<QTableWidget>(w, "conflictFields");
    const int last = table->columnCount() - 1;
    for (int r = 0; r < table->rowCount(); ++r) {
        rows.changedBy.insert(table->item(r, 0)->text(), table->item(r, last)->text());
        if (table->item(r, 0)->font().bold())
            rows.bold << table->item(r, 0)->text();
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Editor)

class TestEditConflicts final : public QObject
{
    Q_OBJECT

private slots:
    void init() { Msg::clearTestHook(); }
    void cleanup()
    {
        closeOpenDialogs();
        Msg::clearTestHook();
        TConflict_forms::queueChoices({});
    }
    void choices_data();
    void choices();
    void deletedMeanwhile_data();
    void deletedMeanwhile();
    void saveMineKeepsTheirChangeOfAnotherField_data();
    void saveMineKeepsTheirChangeOfAnotherField();
    void windowMarksTheFieldsAndAsksAgainAfterAThirdChange();
    void deleteConflictListsWhatTheyChanged_data();
    void deleteConflictListsWhatTheyChanged();
};

void TestEditConflicts::choices_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<TConflict_forms::Choice>("choice");
    const QList<QPair<const char*, Editor>> editors = {
        {"budget amounts", Editor::Budget}, {"disbursement", Editor::Accounting},
        {"status editor", Editor::Status},  {"full control", Editor::FullControl},
        {"entry form", Editor::Entry},      {"office editor", Editor::Office}};
    const QList<QPair<const char*, TConflict_forms::Choice>> choices = {
        {"Reload", TConflict_forms::Choice::Reload},
        {"Save mine anyway", TConflict_forms::Choice::SaveMine},
        {"Cancel", TConflict_forms::Choice::Cancel}};
    for (const auto& e : editors)
        for (const auto& c : choices)
            QTest::addRow("%s, %s", e.first, c.first) << e.second << c.second;
}

void TestEditConflicts::choices()
{
    QFETCH(Editor, editor);
    QFETCH(TConflict_forms::Choice, choice);
    DbFixture db;
    const Rows rows = seed(db.admin());
    // Two level-1 users, each under their own login.
    const qint64 cpdo = addOffice(db.admin(), QStringLiteral("CPDO"), 1, 0);
    db.signInAs(cpdo, QStringLiteral("me"));
    TDataCon& me = *DataCon;
    auto themCon = db.connectAs(db.addPerson(QStringLiteral("them"), cpdo));
    TDataCon& them = *themCon;
    const Target t = target(editor);

    QPointer<QDialog> form = open(editor, rows);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    type(editor, form, t.mine);
    theyWrite(editor, them, rows);
    const qint64 historyBefore = count(them, QStringLiteral("SELECT count(*) FROM change_history"));

    TConflict_forms::queueChoices({choice});
    pressSave(form);
    const QList<TConflict_forms::Asked> asked = TConflict_forms::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].message.contains(QStringLiteral("changed by them on ")), qPrintable(asked[0].message));
    QVERIFY(!asked[0].deleted);
    bool shownField = false;
    for (const TConflict_forms::Field& f : asked[0].fields) {
        if (f.caption != t.caption)
            continue;
        shownField = true;
        QVERIFY2(f.theirs.startsWith(t.theirs.left(1)) && f.mine.startsWith(t.mine.left(1)),
                 qPrintable(f.theirs + QStringLiteral(" / ") + f.mine));
        // Both changed it, to different values: a real conflict.
        QVERIFY(f.mineChanged && f.theirsChanged && f.conflict());
        QCOMPARE(f.changedBy(), QStringLiteral("Both: conflict"));
    }
    QVERIFY2(shownField, qPrintable(t.caption));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    switch (choice) {
    case TConflict_forms::Choice::Cancel:
        // Back to the editor with the typed value; theirs stands, nothing recorded.
        QVERIFY(form && form->isVisible());
        QCOMPARE(typed(editor, form), t.mine);
        QCOMPARE(stored(editor, them, rows), t.theirs);
        QCOMPARE(count(them, QStringLiteral("SELECT count(*) FROM change_history")), historyBefore);
        break;
    case TConflict_forms::Choice::Reload:
        // Mine discarded, theirs shown; a save now goes through unchallenged.
        QVERIFY(form && form->isVisible());
        QCOMPARE(typed(editor, form), t.theirs);
        QCOMPARE(stored(editor, them, rows), t.theirs);
        QCOMPARE(count(them, QStringLiteral("SELECT count(*) FROM change_history")), historyBefore);
        type(editor, form, t.mine);
        pressSave(form);
        QCOMPARE(TConflict_forms::takeAsked().size(), 0);
        QCOMPARE(stored(editor, them, rows), t.mine);
        break;
    case TConflict_forms::Choice::SaveMine:
        // Written over theirs, the editor closed, and recorded as mine.
        QTRY_VERIFY(!form || !form->isVisible());
        QCOMPARE(stored(editor, them, rows), t.mine);
        QCOMPARE(
            them.exec(QStringLiteral("SELECT changed_by FROM change_history ORDER BY change_id DESC LIMIT 1"))
                .text(0, 0),
            QStringLiteral("me"));
        break;
    }
}

void TestEditConflicts::deletedMeanwhile_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::newRow("budget amounts") << Editor::Budget;
    QTest::newRow("status editor") << Editor::Status;
    QTest::newRow("entry form") << Editor::Entry;
    QTest::newRow("office editor") << Editor::Office;
}

void TestEditConflicts::deletedMeanwhile()
{
    QFETCH(Editor, editor);
    DbFixture db;
    const Rows rows = seed(db.admin());
    const qint64 cpdo = addOffice(db.admin(), QStringLiteral("CPDO"), 1, 0);
    db.signInAs(cpdo, QStringLiteral("me"));
    auto them = db.connectAs(db.addPerson(QStringLiteral("them"), cpdo));
    QPointer<QDialog> form = open(editor, rows);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    type(editor, form, target(editor).mine);
    if (editor == Editor::Office) {
        them->exec(QStringLiteral("DELETE FROM dev_prog"));
        them->exec(QStringLiteral("DELETE FROM offices WHERE officeid = $1"), {rows.office});
    } else {
        them->exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {rows.row});
    }
    // "Cancel" keeps the editor; "Reload" has nothing to show and closes it.
    TConflict_forms::queueChoices({TConflict_forms::Choice::Cancel});
    pressSave(form);
    QList<TConflict_forms::Asked> asked = TConflict_forms::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].deleted);
    QVERIFY2(asked[0].message.contains(QStringLiteral("deleted by them")), qPrintable(asked[0].message));
    QVERIFY(form && form->isVisible());
    TConflict_forms::queueChoices({TConflict_forms::Choice::Reload});
    pressSave(form);
    QCOMPARE(TConflict_forms::takeAsked().size(), 1);
    QTRY_VERIFY(!form || !form->isVisible());
    QCOMPARE(count(*DataCon, QStringLiteral("SELECT count(*) FROM dev_prog WHERE dev_progid = $1"), {rows.row}), 0);
}

void TestEditConflicts::saveMineKeepsTheirChangeOfAnotherField_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::newRow("budget amounts") << Editor::Budget;
    QTest::newRow("status editor") << Editor::Status;
    QTest::newRow("full control") << Editor::FullControl;
    QTest::newRow("entry form") << Editor::Entry;
    QTest::newRow("office editor") << Editor::Office;
}

// I change one field, they change another of the same editor: "Save mine
// anyway" writes mine and leaves theirs standing; the window marked each
// field with who changed it and saw no real conflict.
void TestEditConflicts::saveMineKeepsTheirChangeOfAnotherField()
{
    QFETCH(Editor, editor);
    DbFixture db;
    TDataCon& me = *db.data();
    const Rows rows = seed(me);
    auto them = meAndThem(db);
    const Target mine = target(editor);
    const Target theirs = otherTarget(editor);
    const bool office = editor == Editor::Office;

    QPointer<QDialog> form = open(editor, rows);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    type(editor, form, mine.mine);
    if (office)
        them->exec(QStringLiteral("UPDATE offices SET %1 = $1 WHERE officeid = $2").arg(theirs.column),
                   {theirs.theirs, rows.office});
    else
        them->exec(QStringLiteral("UPDATE dev_prog SET %1 = $1 WHERE dev_progid = $2").arg(theirs.column),
                   {theirs.theirs, rows.row});

    TConflict_forms::queueChoices({TConflict_forms::Choice::SaveMine});
    pressSave(form);
    const QList<TConflict_forms::Asked> asked = TConflict_forms::takeAsked();
    QCOMPARE(asked.size(), 1);
    const TConflict_forms::Field* minePart = fieldNamed(asked[0].fields, mine.caption);
    const TConflict_forms::Field* theirPart = fieldNamed(asked[0].fields, theirs.caption);
    QVERIFY2(minePart && theirPart, qPrintable(mine.caption + QLatin1Char('/') + theirs.caption));
    QVERIFY(minePart->mineChanged && !minePart->theirsChanged);
    QCOMPARE(minePart->changedBy(), QStringLiteral("You"));
    QVERIFY(!theirPart->mineChanged && theirPart->theirsChanged);
    QCOMPARE(theirPart->changedBy(), QStringLiteral("Other user"));
    for (const TConflict_forms::Field& f : asked[0].fields)
        QVERIFY2(!f.conflict(), qPrintable(f.caption));

    QTRY_VERIFY(!form || !form->isVisible());
    QCOMPARE(stored(editor, *them, rows), mine.mine);
    QCOMPARE(storedColumn(*them, rows, office, theirs.column), theirs.theirs);
    // My change, as recorded, holds my field and not theirs.
    const QString changes =
        them->exec(QStringLiteral("SELECT changes::text FROM change_history WHERE changed_by = 'me' "
                                  "ORDER BY change_id DESC LIMIT 1"))
            .text(0, 0);
    QVERIFY2(changes.contains(mine.column) && !changes.contains(theirs.column), qPrintable(changes));
}

// Through the real window: it marks who changed what; a third change after
// it was shown is caught by the next save, which asks again, now with the
// real conflict in bold; "Save mine anyway" then writes only my field.
void TestEditConflicts::windowMarksTheFieldsAndAsksAgainAfterAThirdChange()
{
    DbFixture db;
    TDataCon& me = *db.data();
    const Rows rows = seed(me);
    auto them = meAndThem(db);
    QPointer<QDialog> form = open(Editor::Budget, rows);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    type(Editor::Budget, form, QStringLiteral("111"));
    them->exec(QStringLiteral("UPDATE dev_prog SET obligation = 7 WHERE dev_progid = $1"), {rows.row});

    ModalWatcher firstWatch;
    ModalWatcher secondWatch;
    WindowRows first;
    WindowRows second;
    QStringList buttons;
    QString hint;
    firstWatch.whenShown<TConflict_forms>([&](TConflict_forms* w) {
        first = windowRows(w);
        hint = child<QLabel>(w, "conflictHint")->text();
        for (const char* name : {"reloadButton", "saveMineButton", "cancelButton"})
            buttons << child<QPushButton>(w, name)->text();
        // A third writer, after the window showed the row.
        them->exec(QStringLiteral("UPDATE dev_prog SET appropriation = 333 WHERE dev_progid = $1"),
                   {rows.row});
        child<QPushButton>(w, "saveMineButton")->click(); // hides it
        secondWatch.whenShown<TConflict_forms>([&](TConflict_forms* again) {
            second = windowRows(again);
            child<QPushButton>(again, "saveMineButton")->click();
        });
    });
    Msg::queueAnswers({QMessageBox::Yes});
    child<QPushButton>(form, "sButton1")->click();
    QTRY_VERIFY(!form || !form->isVisible());
    QCOMPARE(secondWatch.seen(), 1);

    QCOMPARE(buttons, (QStringList{"Reload", "Save mine anyway", "Cancel"}));
    QVERIFY2(hint.contains(QStringLiteral("only the fields you changed")), qPrintable(hint));
    QCOMPARE(first.changedBy.value(QStringLiteral("Appropriation")), QStringLiteral("You"));
    QCOMPARE(first.changedBy.value(QStringLiteral("Obligation")), QStringLiteral("Other user"));
    QVERIFY(first.bold.isEmpty());
    QCOMPARE(second.changedBy.value(QStringLiteral("Appropriation")), QStringLiteral("Both: conflict"));
    QCOMPARE(second.bold, QStringList{QStringLiteral("Appropriation")});
    QCOMPARE(storedColumn(*them, rows, false, QStringLiteral("appropriation::int::text")),
             QStringLiteral("111"));
    QCOMPARE(storedColumn(*them, rows, false, QStringLiteral("obligation")), QStringLiteral("7"));
}

void TestEditConflicts::deleteConflictListsWhatTheyChanged_data()
{
    QTest::addColumn<bool>("office");
    QTest::newRow("program list") << false;
    QTest::newRow("office register") << true;
}

// They change the row while the delete question is open: nothing goes, and
// the window lists what they changed; "Delete anyway" then deletes.
void TestEditConflicts::deleteConflictListsWhatTheyChanged()
{
    QFETCH(bool, office);
    DbFixture db;
    TDataCon& me = *db.data();
    const qint64 cpdo = addOffice(me, QStringLiteral("CPDO"), 1, 0);
    db.signInAs(cpdo, QStringLiteral("me"));
    auto them = db.connectAs(db.addPerson(QStringLiteral("them"), cpdo));
    const qint64 officeId = addOffice(me, QStringLiteral("Tourism"), 0, 1);
    const qint64 row = addRow(me, {{"title_dev", "Plaza"}, {"num_benef", "40"}, {"officeid", officeId}});
    if (office)
        me.exec(QStringLiteral("DELETE FROM dev_prog"));
    const auto exists = [&] {
        return office
                   ? count(me, QStringLiteral("SELECT count(*) FROM offices WHERE officeid = $1"), {officeId})
                   : count(me, QStringLiteral("SELECT count(*) FROM dev_prog WHERE dev_progid = $1"), {row});
    };

    std::unique_ptr<TCustomInfoFrame> frame;
    std::function<void()> pressDelete;
    if (office) {
        auto* f = new TOffice_frames;
        frame.reset(f);
        f->AfterCreation();
        auto* grid = f->findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        for (int r = 0; r < f->listModel()->rowCount(); ++r)
            if (f->listModel()->fieldText(r, QStringLiteral("officeid")) == QString::number(officeId))
                grid->selectRow(r);
        pressDelete = [f] { f->onDeleteClicked(); };
    } else {
        auto* f = new TTransaction_frames;
        frame.reset(f);
        auto* grid = f->findChild<QTableView*>(QStringLiteral("sDBGrid1"));
        for (int r = 0; r < f->listModel()->rowCount(); ++r)
            if (f->listModel()->fieldText(r, QStringLiteral("dev_progid")).toLongLong() == row)
                grid->selectRow(r);
        pressDelete = [f] { f->onDeleteClicked(); };
    }
    // The real question box: they change the row while it is open, then Yes.
    const auto answerYesAfterTheirChange = [&](const QString& value) {
        onNextModal<QMessageBox>([&, value](QMessageBox* box) {
            if (office)
                them->exec(QStringLiteral("UPDATE offices SET off_contact = $1 WHERE officeid = $2"),
                           {value, officeId});
            else
                them->exec(QStringLiteral("UPDATE dev_prog SET num_benef = $1 WHERE dev_progid = $2"),
                           {value, row});
            box->button(QMessageBox::Yes)->click();
        });
    };
    const QString caption = office ? QStringLiteral("Contact") : QStringLiteral("Number of Beneficiaries");
    const QStringList values =
        office ? QStringList{QString(), "555-0101", "555-0102"} : QStringList{"40", "90", "91"};
    const QList<TConflict_forms::Choice> choices = {TConflict_forms::Choice::Cancel,
                                                    TConflict_forms::Choice::SaveMine};
    for (int round = 0; round < 2; ++round) {
        answerYesAfterTheirChange(values[round + 1]);
        TConflict_forms::queueChoices({choices[round]});
        pressDelete();
        const QList<TConflict_forms::Asked> asked = TConflict_forms::takeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].message.contains(QStringLiteral("changed by them")), qPrintable(asked[0].message));
        QCOMPARE(asked[0].fields.size(), 1);
        const TConflict_forms::Field& changed = asked[0].fields[0];
        QCOMPARE(changed.caption, caption);
        QCOMPARE(changed.base, values[round]);
        QCOMPARE(changed.theirs, values[round + 1]);
        QVERIFY(changed.theirsChanged && !changed.mineChanged);
        QCOMPARE(changed.changedBy(), QStringLiteral("Other user"));
        // "Cancel" keeps it; "Delete anyway" deletes it as it is now.
        QCOMPARE(exists(), round == 0 ? 1 : 0);
    }
}

QTEST_MAIN(TestEditConflicts)
#include "tst_edit_conflicts.moc"
