// No silent overwrites, at the level of the editors' statements: each save
// names the row version its editor loaded; another client's change or
// delete in between makes it write nothing and say which happened. A save
// without a version writes over theirs, and the history shows both. (What
// "Save mine anyway" writes, through the editors, is in tst_edit_conflicts.)
// Two real clients, two connections.
#include "AmountSave.h"
#include "ChainRules.h"
#include "DbFixture.h"
#include "OfficeRules.h"
#include "ProgramEntry.h"
#include "ProgramRows.h"
#include "SignIn.h"
#include "StatusSave.h"

#include <QtTest>
#include <functional>

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(SaveOutcome)

namespace {

template <typename F> auto as(TDataCon& con, F body)
{
    struct Restore
    {
        TDataCon* before;
        ~Restore() { DataCon = before; }
    } restore{DataCon};
    DataCon = &con;
    return body();
}

enum class Editor { Entry, Status, FullControl, Budget, Accounting, Office };

struct World
{
    qint64 office = 0;
    qint64 row = 0; // a chain's "2 Quarter" row, not its latest
    qint64 head = 0;
};

World makeWorld(TDataCon& d)
{
    World w;
    w.office = addOffice(d, QStringLiteral("City Engineering"), 0, 1);
    const QString year = yearDate(0);
    w.head = addHead(d, {{"bud_year", 2025},
                         {"title_dev", "Drainage"},
                         {"type_dev", "Infrastructure"},
                         {"specific_loc", "Zone 1"},
                         {"num_benef", "40"},
                         {"officeid", w.office},
                         {"implement_period", "1 Quarter"},
                         {"dis_status", "Initial"},
                         {"exclucive_years", year}});
    w.row = addRow(d, {{"bud_year", 2025},
                       {"title_dev", "Drainage"},
                       {"type_dev", "Infrastructure"},
                       {"specific_loc", "Zone 1"},
                       {"num_benef", "40"},
                       {"officeid", w.office},
                       {"implement_period", "2 Quarter"},
                       {"dis_status", "Initial"},
                       {"devs_progid", w.head},
                       {"exclucive_years", year}});
    addRow(d, {{"title_dev", "Drainage"},
               {"devs_progid", w.head},
               {"officeid", w.office},
               {"implement_period", "3 Quarter"},
               {"exclucive_years", year}});
    return w;
}

// What each editor loads (its version) and saves (the typed values).
QString load(Editor e, const World& w)
{
    const QString id = QString::number(w.row);
    switch (e) {
    case Editor::Entry:
        return ProgramEntry::load(w.row).version;
    case Editor::Status:
        return StatusSave::loadRow(id, false).version;
    case Editor::FullControl:
        return StatusSave::loadRow(id, true).version;
    case Editor::Budget:
    case Editor::Accounting:
        return AmountSave::load(id).version;
    case Editor::Office:
        return OfficeRules::read(*DataCon, QString::number(w.office))->version;
    }
    return {};
}

SaveOutcome save(Editor e, const World& w, const QString& version)
{
    const QString id = QString::number(w.row);
    switch (e) {
    case Editor::Entry: {
        ProgramEntryInput in;
        in.bud_year = QStringLiteral("2025");
        in.type_dev = QStringLiteral("Infrastructure");
        in.title_dev = QStringLiteral("Mine");
        in.specific_loc = QStringLiteral("Zone 1");
        in.num_benef = QStringLiteral("40");
        in.officeChosen = true;
        in.off_id = w.office;
        return ProgramEntry::save(QStringLiteral("edit"), w.row, in, version);
    }
    case Editor::Status:
    case Editor::FullControl: {
        StatusContext ctx{QStringLiteral("2025"), id,          QString::number(w.head),
                          QStringLiteral("2025"), yearDate(0), version};
        StatusInput in;
        in.num_benef = QStringLiteral("40");
        in.year = QStringLiteral("2026");
        in.quarter = QStringLiteral("2 Quarter");
        in.month = 5;
        in.status = QStringLiteral("Partial");
        in.mechanism = QStringLiteral("Contract");
        in.remarks = QStringLiteral("Mine");
        in.withAmounts = e == Editor::FullControl;
        in.appropriation = in.obligation = in.disbursement = QStringLiteral("1");
        return StatusSave::save(ctx, in);
    }
    case Editor::Budget:
        return AmountSave::saveBudget(id, QStringLiteral("111"), QStringLiteral("11"), version);
    case Editor::Accounting:
        return AmountSave::saveAccounting(id, QStringLiteral("7"), version);
    case Editor::Office: {
        // What the editor holds: typed texts, which outlive the row they were read from.
        OfficeRecord o;
        o.texts = QStringList({QStringLiteral("Mine")}) + QStringList(9, QStringLiteral("typed"));
        o.level = QStringLiteral("0");
        o.version = version;
        return OfficeRules::update(*DataCon, QString::number(w.office), o);
    }
    }
    return SaveOutcome::Saved;
}

// The column each editor's save sets to "Mine" (or its figure), to tell whose value stands.
QString mark(Editor e, TDataCon& d, const World& w)
{
    switch (e) {
    case Editor::Entry:
        return d.exec(QStringLiteral("SELECT title_dev FROM dev_prog WHERE dev_progid = $1"), {w.row})
            .text(0, 0);
    case Editor::Status:
    case Editor::FullControl:
        return d.exec(QStringLiteral("SELECT remark_status FROM dev_prog WHERE dev_progid = $1"), {w.row})
            .text(0, 0);
    case Editor::Budget:
        return d
            .exec(QStringLiteral("SELECT appropriation::int::text FROM dev_prog WHERE dev_progid = $1"),
                  {w.row})
            .text(0, 0);
    case Editor::Accounting:
        return d
            .exec(QStringLiteral("SELECT disbursement::int::text FROM dev_prog WHERE dev_progid = $1"),
                  {w.row})
            .text(0, 0);
    case Editor::Office:
        return d.exec(QStringLiteral("SELECT off_name FROM offices WHERE officeid = $1"), {w.office})
            .text(0, 0);
    }
    return {};
}

QString mine(Editor e)
{
    switch (e) {
    case Editor::Budget:
        return QStringLiteral("111");
    case Editor::Accounting:
        return QStringLiteral("7");
    default:
        return QStringLiteral("Mine");
    }
}

void theirChange(Editor e, TDataCon& other, const World& w, bool deleteIt)
{
    if (e == Editor::Office) {
        if (deleteIt)
            other.exec(QStringLiteral("DELETE FROM offices WHERE officeid = $1"), {w.office});
        else
            other.exec(QStringLiteral("UPDATE offices SET off_contact = 'theirs' WHERE officeid = $1"),
                       {w.office});
        return;
    }
    if (deleteIt)
        other.exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {w.row});
    else
        // Another column than the editor's own: still a change of the row.
        other.exec(QStringLiteral("UPDATE dev_prog SET specific_loc = 'theirs' WHERE dev_progid = $1"),
                   {w.row});
}

} // namespace

Q_DECLARE_METATYPE(Editor)

class TestRowVersions final : public QObject
{
    Q_OBJECT

private slots:
    void editorSave_data();
    void editorSave();
    void deleteChecksVersion_data();
    void deleteChecksVersion();
};

void TestRowVersions::editorSave_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<bool>("deleted");
    const QList<QPair<const char*, Editor>> editors = {
        {"entry form", Editor::Entry},         {"status editor", Editor::Status},
        {"full control", Editor::FullControl}, {"budget amounts", Editor::Budget},
        {"disbursement", Editor::Accounting},  {"office editor", Editor::Office}};
    for (const auto& e : editors) {
        QTest::addRow("%s, changed by another", e.first) << e.second << false;
        QTest::addRow("%s, deleted by another", e.first) << e.second << true;
    }
}

void TestRowVersions::editorSave()
{
    QFETCH(Editor, editor);
    QFETCH(bool, deleted);
    DbFixture db;
    const World w = makeWorld(*db.data());
    // Two level-1 users, each under their own login.
    const qint64 cpdo = addOffice(*db.data(), QStringLiteral("CPDO"), 1, 0);
    auto meCon = db.connectAs(db.addPerson(QStringLiteral("me"), cpdo));
    auto themCon = db.connectAs(db.addPerson(QStringLiteral("them"), cpdo));
    TDataCon& me = *meCon;
    TDataCon& them = *themCon;

    // Unchallenged: the loaded version saves.
    QString version = as(me, [&] { return load(editor, w); });
    QVERIFY(!version.isEmpty());
    QCOMPARE(as(me, [&] { return save(editor, w, version); }), SaveOutcome::Saved);
    QCOMPARE(mark(editor, them, w), mine(editor));
    // The version moved with my own save: saving again from the old one is refused.
    QCOMPARE(as(me, [&] { return save(editor, w, version); }), SaveOutcome::Changed);

    // Loaded, then another client is first.
    version = as(me, [&] { return load(editor, w); });
    theirChange(editor, them, w, false);
    const qint64 historyBefore = count(them, QStringLiteral("SELECT count(*) FROM change_history"));
    const QString before = mark(editor, them, w);
    QCOMPARE(as(me, [&] { return save(editor, w, version); }), SaveOutcome::Changed);
    QCOMPARE(mark(editor, them, w), before); // nothing written ...
    QCOMPARE(count(them, QStringLiteral("SELECT count(*) FROM change_history")),
             historyBefore); // ... nor recorded
    // No rows of a carried chain appeared either (the status save adds none for a quarter row).
    QCOMPARE(count(them, QStringLiteral("SELECT count(*) FROM dev_prog")), 3);

    if (deleted) {
        version = as(me, [&] { return load(editor, w); });
        theirChange(editor, them, w, true);
        QCOMPARE(as(me, [&] { return save(editor, w, version); }), SaveOutcome::Deleted);
        // Nor does a save without a version bring a deleted row back.
        QCOMPARE(as(me, [&] { return save(editor, w, QString()); }), SaveOutcome::Deleted);
        return;
    }

    // "Reload": the fresh version saves.
    const QString fresh = as(me, [&] { return load(editor, w); });
    QVERIFY(fresh != version);
    QCOMPARE(as(me, [&] { return save(editor, w, fresh); }), SaveOutcome::Saved);
    QCOMPARE(mark(editor, them, w), mine(editor));

    // Without a version: they overwrite my value; mine goes over theirs
    // and is recorded as mine.
    them.exec(QStringLiteral("UPDATE dev_prog SET remark_status = 'x', title_dev = 'x', appropriation = 0, "
                             "disbursement = 0 WHERE dev_progid = $1"),
              {w.row});
    them.exec(QStringLiteral("UPDATE offices SET off_name = 'x' WHERE officeid = $1"), {w.office});
    QVERIFY(mark(editor, them, w) != mine(editor));
    QCOMPARE(as(me, [&] { return save(editor, w, QString()); }), SaveOutcome::Saved);
    QCOMPARE(mark(editor, them, w), mine(editor));
    QCOMPARE(
        them.exec(QStringLiteral("SELECT changed_by FROM change_history ORDER BY change_id DESC LIMIT 1"))
            .text(0, 0),
        QStringLiteral("me"));
}

void TestRowVersions::deleteChecksVersion_data()
{
    QTest::addColumn<bool>("office");
    QTest::newRow("program row") << false;
    QTest::newRow("office") << true;
}

void TestRowVersions::deleteChecksVersion()
{
    QFETCH(bool, office);
    DbFixture db;
    auto meCon = db.connectAnother();
    auto themCon = db.connectAnother();
    TDataCon& me = *meCon;
    TDataCon& them = *themCon;
    const qint64 officeId = addOffice(them, QStringLiteral("Tourism"), 0, 1);
    const qint64 row = addRow(them, {{"title_dev", "Plaza"}});
    const auto askVersion = [&]() -> QString {
        if (office)
            return OfficeRules::read(me, QString::number(officeId))->version;
        QString v;
        if (ChainRules::checkDelete(me, row, &v) != ChainRules::DeleteRule::Allowed)
            return QString();
        return v;
    };
    const auto change = [&] {
        if (office)
            them.exec(QStringLiteral("UPDATE offices SET off_short = 'T' WHERE officeid = $1"), {officeId});
        else
            them.exec(QStringLiteral("UPDATE dev_prog SET num_benef = '9' WHERE dev_progid = $1"), {row});
    };
    const auto remove = [&](const QString& v) {
        if (office) {
            const auto r = OfficeRules::remove(me, QString::number(officeId), v);
            return r == OfficeRules::DeleteResult::Deleted   ? 0
                   : r == OfficeRules::DeleteResult::Changed ? 1
                                                             : 2;
        }
        const auto r = ChainRules::deleteRow(me, row, v);
        return r == ChainRules::DeleteRule::Allowed ? 0 : r == ChainRules::DeleteRule::Changed ? 1 : 2;
    };
    const auto exists = [&] {
        return office ? count(them, QStringLiteral("SELECT count(*) FROM offices WHERE officeid = $1"),
                              {officeId})
                      : count(them, QStringLiteral("SELECT count(*) FROM dev_prog WHERE dev_progid = $1"),
                              {row});
    };

    QString version = askVersion();
    change(); // while the question is open
    QCOMPARE(remove(version), 1);
    QCOMPARE(exists(), 1);
    version = askVersion(); // asked again
    QCOMPARE(remove(version), 0);
    QCOMPARE(exists(), 0);
    QCOMPARE(remove(version), 2); // gone
}

QTEST_MAIN(TestRowVersions)
#include "tst_row_versions.moc"
