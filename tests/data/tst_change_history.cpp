// The change history written by the database triggers, read by two real
// clients: a chain's whole life with each change's author, fields and
// values; the history refusing to be changed; secrets never copied; and the
// change notices that keep other clients' lists current.
#include "AmountSave.h"
#include "ChainRules.h"
#include "ChangeFeed.h"
#include "ChangeHistory.h"
#include "DbFixture.h"
#include "Errors.h"
#include "ProgramEntry.h"
#include "SignIn.h"
#include "StatusSave.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

qint64 scalar(TDataCon& d, const QString& sql, const QVariantList& params = {})
{
    const DbResult r = d.exec(sql, params);
    return r.integer(0, r.columnName(0));
}

// Runs `body` with the program-wide data module pointing at `con`: the
// editors' rules talk to DataCon, and each client is its own connection.
template <typename F> void as(TDataCon& con, F body)
{
    TDataCon* const before = DataCon;
    DataCon = &con;
    try {
        body();
    } catch (...) {
        DataCon = before;
        throw;
    }
    DataCon = before;
}

QString currentYear(TDataCon& d)
{
    return d.exec(QStringLiteral("SELECT to_char(now(), 'yyyy') AS y")).text(QStringLiteral("y"));
}

// The lines of one change (same change id) as "field: change" texts.
QStringList changeTexts(const std::vector<HistoryLine>& lines, qint64 changeId)
{
    QStringList out;
    for (const HistoryLine& l : lines)
        if (l.changeId == changeId)
            out << (l.field.isEmpty() ? l.changeText() : l.field + QStringLiteral(": ") + l.changeText());
    return out;
}

// Change ids of the history newest first, without repeats.
QList<qint64> changeIds(const std::vector<HistoryLine>& lines)
{
    QList<qint64> ids;
    for (const HistoryLine& l : lines)
        if (ids.isEmpty() || ids.last() != l.changeId)
            ids << l.changeId;
    return ids;
}

const HistoryLine* lineOf(const std::vector<HistoryLine>& lines, qint64 changeId)
{
    for (const HistoryLine& l : lines)
        if (l.changeId == changeId)
            return &l;
    return nullptr;
}

} // namespace

class TestChangeHistory final : public QObject
{
    Q_OBJECT

private slots:
    void chainLife();
    void officeHistory();
    void authorWithoutSignIn_data();
    void authorWithoutSignIn();
    void historyRefusesChanges_data();
    void historyRefusesChanges();
    void secretsNeverCopied();
    void sessionOnlyUpdateWritesNothing();
    void schemaRunsAgain();
    void programOfficeReadsByName();
    void valueFormats_data();
    void valueFormats();
    void noticeReachesOtherClient();
    void rollOverNoticesOnce();
    void ownChangesNotNoticed();
    void reconnectKeepsUserAndListens();
};

void TestChangeHistory::chainLife()
{
    DbFixture db;
    const qint64 office = scalar(*db.data(), QStringLiteral("INSERT INTO offices (off_name, oper_res, "
                                                            "implementor_off) VALUES ('City Health Office', 1, 1) "
                                                            "RETURNING officeid"));
    const qint64 budgetOffice = scalar(*db.data(), QStringLiteral("INSERT INTO offices (off_name, oper_res) "
                                                                  "VALUES ('City Budget Office', 2) "
                                                                  "RETURNING officeid"));
    // Two people, each under their own login: the history names them.
    auto clerkCon = db.connectAs(db.addPerson(QStringLiteral("maria"), office));
    auto budgetCon = db.connectAs(db.addPerson(QStringLiteral("budget.officer"), budgetOffice));
    TDataCon& clerk = *clerkCon;
    TDataCon& budget = *budgetCon;
    const QString year = currentYear(clerk);

    // Entry.
    ProgramEntryInput entry;
    entry.bud_year = year;
    entry.type_dev = QStringLiteral("Infrastructure");
    entry.title_dev = QStringLiteral("Road to Barangay O'Neil");
    entry.specific_loc = QStringLiteral("Purok 3");
    entry.num_benef = QStringLiteral("120");
    entry.officeChosen = true;
    entry.off_id = office;
    as(clerk, [&] { ProgramEntry::save(QStringLiteral("save"), 0, entry); });
    const qint64 head = scalar(clerk, QStringLiteral("SELECT max(dev_progid) FROM dev_prog"));
    const QString headKey = QString::number(head);

    const auto statusSave = [&](qint64 key, const QString& quarter, const QString& status) {
        const StatusRow row = StatusSave::loadRow(QString::number(key), false);
        StatusContext ctx;
        ctx.ex_years = year;
        ctx.ids = QString::number(key);
        ctx.sub_ids =
            clerk.exec(QStringLiteral("SELECT devs_progid FROM dev_prog WHERE dev_progid = $1"), {key})
                .text(QStringLiteral("devs_progid"));
        ctx.years = year;
        ctx.check_year = row.exclucive_years;
        StatusInput in;
        in.num_benef = QStringLiteral("120");
        in.year = QStringLiteral("2025");
        in.quarter = quarter;
        in.month = 3;
        in.status = status;
        in.mechanism = QStringLiteral("Contract");
        in.remarks = QStringLiteral("On track");
        QCOMPARE(StatusSave::save(ctx, in), SaveOutcome::Saved);
    };
    const auto keyOf = [&](const QString& quarter, bool open = false) {
        return open ? scalar(clerk,
                             QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 AND "
                                            "exclucive_years IS NULL"),
                             {head})
                    : scalar(clerk,
                             QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 AND "
                                            "implement_period = $2"),
                             {head, quarter});
    };

    as(clerk, [&] { statusSave(head, QStringLiteral("1 Quarter"), QStringLiteral("Initial")); });
    as(budget, [&] { AmountSave::saveBudget(headKey, QStringLiteral("1234.5"), QStringLiteral("1000")); });
    as(clerk, [&] {
        statusSave(keyOf(QStringLiteral("2 Quarter")), QStringLiteral("2 Quarter"),
                   QStringLiteral("Partial"));
        statusSave(keyOf(QStringLiteral("3 Quarter")), QStringLiteral("3 Quarter"),
                   QStringLiteral("Partial"));
        statusSave(keyOf(QStringLiteral("4 Quarter")), QStringLiteral("4 Quarter"),
                   QStringLiteral("Partial"));
    });
    const qint64 openRow = keyOf({}, true);
    QVERIFY(openRow > 0);
    QCOMPARE(ChainRules::deleteRow(clerk, openRow), ChainRules::DeleteRule::Allowed);
    as(clerk, [&] {
        statusSave(keyOf(QStringLiteral("4 Quarter")), QStringLiteral("4 Quarter"),
                   QStringLiteral("Completed"));
    });

    // Read by the other client: the history is the database's, not the writer's.
    const std::vector<HistoryLine> lines = ChangeHistory::forChain(budget, head);
    const QList<qint64> ids = changeIds(lines);
    QVERIFY(!ids.isEmpty());

    // Newest first: the completion.
    const HistoryLine* latest = lineOf(lines, ids.first());
    QCOMPARE(latest->user, QStringLiteral("maria"));
    QCOMPARE(latest->action, QStringLiteral("changed"));
    QCOMPARE(latest->quarterRow, QStringLiteral("4 Quarter ") + year);
    QVERIFY2(changeTexts(lines, ids.first()).contains(QStringLiteral("Status: Partial → Completed")),
             qPrintable(changeTexts(lines, ids.first()).join(QLatin1String(" | "))));

    // Oldest: the entry, with what was entered.
    const HistoryLine* first = lineOf(lines, ids.last());
    QCOMPARE(first->action, QStringLiteral("added"));
    QCOMPARE(first->user, QStringLiteral("maria"));
    QCOMPARE(first->rowKey, head);
    QCOMPARE(first->quarterRow, QString());
    const QStringList entered = changeTexts(lines, ids.last());
    QVERIFY2(entered.contains(QStringLiteral("Title: → Road to Barangay O'Neil")),
             qPrintable(entered.join('|')));
    QVERIFY(entered.contains(QStringLiteral("Budget Year: → ") + year));
    QVERIFY(entered.contains(QStringLiteral("Number of Beneficiaries: → 120")));

    // Count the kinds of change and check each author.
    int added = 0, deleted = 0, amountChanges = 0, statusChanges = 0;
    for (const qint64 id : ids) {
        const HistoryLine* l = lineOf(lines, id);
        const QStringList texts = changeTexts(lines, id);
        if (l->action == QLatin1String("added"))
            ++added;
        if (l->action == QLatin1String("deleted")) {
            ++deleted;
            QCOMPARE(l->rowKey, openRow);
            QCOMPARE(l->user, QStringLiteral("maria"));
            QVERIFY(texts.contains(QStringLiteral("Status: Partial")));
            QCOMPARE(l->title, QStringLiteral("Road to Barangay O'Neil"));
        }
        if (texts.contains(QStringLiteral("Appropriation: → 1,234.50"))) {
            ++amountChanges;
            QCOMPARE(l->user, QStringLiteral("budget.officer"));
            QCOMPARE(l->rowKey, head);
            QCOMPARE(l->quarterRow, QStringLiteral("1 Quarter ") + year);
            QVERIFY(texts.contains(QStringLiteral("Obligation: → 1,000.00")));
            QCOMPARE(texts.size(), 2); // nothing else moved
        }
        if (l->action == QLatin1String("changed") &&
            texts.contains(QStringLiteral("Estimated of Completion: → Mar, 2025")))
            ++statusChanges;
    }
    // The entry, quarters 2-4 from the first save, the open row from the fourth.
    QCOMPARE(added, 5);
    QCOMPARE(deleted, 1);
    QCOMPARE(amountChanges, 1);
    // Only the head's first save sets it; the later rows were added with it.
    QCOMPARE(statusChanges, 1);
    // The history outlived the deleted row.
    QCOMPARE(scalar(clerk, QStringLiteral("SELECT count(*) FROM dev_prog WHERE dev_progid = $1"), {openRow}),
             0);
    // Every quarter row of the chain appears.
    QSet<QString> quarters;
    for (const HistoryLine& l : lines)
        quarters.insert(l.quarterRow);
    for (const QString& q : {QStringLiteral("1 Quarter "), QStringLiteral("2 Quarter "),
                             QStringLiteral("3 Quarter "), QStringLiteral("4 Quarter ")})
        QVERIFY2(quarters.contains(q + year), qPrintable(q));

    // Level 1's view of deleted programs shows the same deletion.
    const std::vector<HistoryLine> gone = ChangeHistory::deletedPrograms(budget);
    QVERIFY(!gone.empty());
    QCOMPARE(gone.front().rowKey, openRow);
    QCOMPARE(gone.front().user, QStringLiteral("maria"));

    // The conflict dialog's question: who changed this row last.
    const ChangeHistory::LastChange last =
        ChangeHistory::lastChange(budget, QStringLiteral("dev_prog"), head, head);
    QCOMPARE(last.user, QStringLiteral("budget.officer"));
    QCOMPARE(last.action, QStringLiteral("changed"));
}

void TestChangeHistory::officeHistory()
{
    DbFixture db;
    const qint64 cpdoOffice = scalar(*db.data(), QStringLiteral("INSERT INTO offices (off_name, oper_res) "
                                                                "VALUES ('CPDO', 1) RETURNING officeid"));
    auto cpdoCon = db.connectAs(db.addPerson(QStringLiteral("cpdo"), cpdoOffice));
    const qint64 office = scalar(*cpdoCon, QStringLiteral("INSERT INTO offices (off_name, oper_res, "
                                                          "implementor_off) VALUES ('Engineering', 0, 0) "
                                                          "RETURNING officeid"));
    cpdoCon->exec(
        QStringLiteral("UPDATE offices SET oper_res = 3, implementor_off = 1, head_lname = 'Cruz' "
                       "WHERE officeid = $1"),
        {office});
    const std::vector<HistoryLine> lines = ChangeHistory::forOffice(*db.data(), office);
    const QList<qint64> ids = changeIds(lines);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(changeTexts(lines, ids.first()),
             QStringList({QStringLiteral("Lastname: → Cruz"),
                          QStringLiteral("Control level: 0 - Default → 3 - Accounting"),
                          QStringLiteral("Implementor: NO → YES")}));
    QCOMPARE(lineOf(lines, ids.first())->user, QStringLiteral("cpdo"));
}

void TestChangeHistory::authorWithoutSignIn_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    const QString dbUser = serverSettings().user;
    QTest::newRow("a script") << "nightly import" << QString()
                              << dbUser + QStringLiteral(" (nightly import)");
    QTest::newRow("the client before sign-in")
        << "KOBRAN" << QString() << dbUser + QStringLiteral(" (KOBRAN)");
    // A session setting cannot name the author: the login does.
    QTest::newRow("a tool claiming a user") << "psql"
                                            << "admin.ops" << dbUser + QStringLiteral(" (psql)");
}

void TestChangeHistory::authorWithoutSignIn()
{
    QFETCH(QString, application);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    DbFixture db;
    auto other = db.connectAnother(application);
    if (!setting.isEmpty())
        other->exec(QStringLiteral("SELECT set_config('quorvel.user', $1, false)"), {setting});
    other->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Treasury')"));
    QCOMPARE(other->exec(QStringLiteral("SELECT changed_by FROM change_history"))
                 .text(QStringLiteral("changed_by")),
             expected);
}

void TestChangeHistory::historyRefusesChanges_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("update") << "UPDATE change_history SET changed_by = 'nobody'";
    QTest::newRow("update of none") << "UPDATE change_history SET note = 'x' WHERE false";
    QTest::newRow("delete") << "DELETE FROM change_history";
    QTest::newRow("truncate") << "TRUNCATE change_history";
}

void TestChangeHistory::historyRefusesChanges()
{
    QFETCH(QString, statement);
    DbFixture db;
    db.data()->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Assessor')"));
    auto other = db.connectAnother();
    const QString before =
        other
            ->exec(QStringLiteral("SELECT string_agg(change_id || changed_by || "
                                  "coalesce(changes::text, ''), ',') AS h FROM change_history"))
            .text(QStringLiteral("h"));
    try {
        other->exec(statement);
        QFAIL("the history accepted the statement");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("The change history cannot be changed or deleted")),
                 qPrintable(e.text()));
    }
    const QString after =
        other
            ->exec(QStringLiteral("SELECT string_agg(change_id || changed_by || "
                                  "coalesce(changes::text, ''), ',') AS h FROM change_history"))
            .text(QStringLiteral("h"));
    QCOMPARE(after, before);
    QVERIFY(!after.isEmpty());
}

void TestChangeHistory::secretsNeverCopied()
{
    DbFixture db;
    TDataCon& d = *db.data();
    d.exec(QStringLiteral("INSERT INTO offices (officeid, off_name) VALUES (1, 'A')"));
    // Sign-up as the server does it: the account, its login, its code.
    auto signin = std::make_unique<TDataCon>();
    signin->connectTo(db.signinSettings());
    const QString verifier = signin->passwordVerifier(QStringLiteral("Plain-Secret-77"), QStringLiteral("ana"));
    signin->exec(QStringLiteral("SELECT quorvel_sign_up('Ana', 'Reyes', 'ana', $1, '', 1, 'ana@example.org')"),
                 {verifier});
    const DbResult account =
        d.exec(QStringLiteral("SELECT end_userid, email_code, login_role FROM end_user WHERE usernames = 'ana'"));
    // A code of five digits that no other value of the account shares.
    const QString code = QStringLiteral("48213");
    d.exec(QStringLiteral("UPDATE end_user SET email_code = $1"), {code});
    QVERIFY(signin->exec(QStringLiteral("SELECT quorvel_activate('ana', 'ana@example.org', $1) AS ok"), {code})
                .text(QStringLiteral("ok")) == QLatin1String("t"));
    d.exec(QStringLiteral("UPDATE end_user SET account_state = 'confirmed'"));
    d.exec(QStringLiteral("SELECT quorvel_sync_login($1)"), {account.text(QStringLiteral("end_userid"))});
    // Signed in, the session recorded, the password changed.
    DbFixture::Person ana;
    ana.login = account.text(QStringLiteral("login_role"));
    ana.password = QStringLiteral("Plain-Secret-77");
    auto anaCon = db.connectAs(ana);
    as(*anaCon, [] { SignIn().claimSession(); });
    const QString next = anaCon->passwordVerifier(QStringLiteral("Next-Secret-88"), ana.login);
    anaCon->exec(QStringLiteral("SELECT quorvel_change_password($1)"), {next});
    d.exec(QStringLiteral("UPDATE end_user SET email_code = '99999', designation = 'Clerk'"));
    d.exec(QStringLiteral("DELETE FROM end_user"));

    const QString all = d.exec(QStringLiteral("SELECT string_agg(coalesce(changes::text, '') || ' ' || "
                                              "coalesce(note, ''), ' | ' ORDER BY change_id) AS h FROM "
                                              "change_history WHERE table_name = 'end_user'"))
                            .text(QStringLiteral("h"));
    for (const QString& secret : {QStringLiteral("Plain-Secret-77"), QStringLiteral("Next-Secret-88"), code,
                                  verifier, next, QStringLiteral("99999"), QStringLiteral("SCRAM")})
        QVERIFY2(!all.contains(secret), qPrintable(secret));
    for (const char* column : {"passwords", "email_code", "status_up", "client_port", "\"pid\"", "last_sign_in"})
        QVERIFY2(!all.contains(QLatin1String(column)), column);
    QVERIFY2(all.contains(QLatin1String("password changed")), qPrintable(all));
}

void TestChangeHistory::sessionOnlyUpdateWritesNothing()
{
    DbFixture db;
    TDataCon& d = *db.data();
    d.exec(QStringLiteral("INSERT INTO end_user (usernames, passwords) VALUES ('joy', 'x')"));
    const qint64 before = scalar(d, QStringLiteral("SELECT count(*) FROM change_history"));
    d.exec(QStringLiteral("UPDATE end_user SET status_up = 1, pid = pg_backend_pid(), client_port = 5555"));
    d.exec(QStringLiteral("UPDATE end_user SET usernames = usernames")); // nothing moves
    d.exec(QStringLiteral("UPDATE offices SET off_name = off_name"));
    QCOMPARE(scalar(d, QStringLiteral("SELECT count(*) FROM change_history")), before);

    // A program row compared column by column: only what moved, row by row.
    d.exec(QStringLiteral("INSERT INTO dev_prog (title_dev, appropriation) VALUES ('a', 1), ('b', 2)"));
    const qint64 added = scalar(d, QStringLiteral("SELECT count(*) FROM change_history"));
    d.exec(QStringLiteral("UPDATE dev_prog SET title_dev = title_dev, appropriation = appropriation"));
    QCOMPARE(scalar(d, QStringLiteral("SELECT count(*) FROM change_history")), added);
    d.exec(QStringLiteral("UPDATE dev_prog SET appropriation = 2, remark_status = NULL"));
    QCOMPARE(d.exec(QStringLiteral("SELECT changes::text AS c FROM change_history WHERE action = 'changed'"))
                 .text(QStringLiteral("c")),
             QStringLiteral(R"({"appropriation": {"new": 2.00, "old": 1.00}})"));
}

void TestChangeHistory::schemaRunsAgain()
{
    DbFixture db;
    TDataCon& d = *db.data();
    d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Library')"));
    db.run(readFile(sourceDir() + QStringLiteral("/src/data/schema.sql")));
    d.exec(QStringLiteral("UPDATE offices SET off_short = 'LIB'"));
    // One trigger per event, no duplicates after the second run. (Counted by
    // their names: other blocks of the schema have triggers of their own.)
    QCOMPARE(scalar(d, QStringLiteral("SELECT count(*) FROM change_history")), 2);
    QCOMPARE(scalar(d, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND "
                                      "(tgname ~ '_history_(ins|upd|del)$' OR "
                                      "tgname = 'change_history_append_only')")),
             10);
}

void TestChangeHistory::programOfficeReadsByName()
{
    DbFixture db;
    TDataCon& d = *db.data();
    const qint64 health =
        scalar(d, QStringLiteral("INSERT INTO offices (off_name) VALUES ('City Health Office') RETURNING officeid"));
    const qint64 gone =
        scalar(d, QStringLiteral("INSERT INTO offices (off_name) VALUES ('Old Annex') RETURNING officeid"));
    const qint64 key = scalar(
        d, QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('Clinic', $1) RETURNING dev_progid"),
        {gone});
    d.exec(QStringLiteral("UPDATE dev_prog SET officeid = $1 WHERE dev_progid = $2"), {health, key});
    d.exec(QStringLiteral("DELETE FROM offices WHERE officeid = $1"), {gone});
    QStringList texts;
    for (const HistoryLine& l : ChangeHistory::forChain(d, key))
        if (l.column == QLatin1String("officeid"))
            texts << l.field + QStringLiteral(": ") + l.changeText();
    QCOMPARE(texts, QStringList({QStringLiteral("Office: %1 → City Health Office").arg(gone),
                                 QStringLiteral("Office: → %1").arg(gone)}));
}

void TestChangeHistory::valueFormats_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << "dev_prog"
                            << "disbursement"
                            << "1234567.5"
                            << "1,234,567.50";
    QTest::newRow("amount zero") << "dev_prog"
                                 << "appropriation"
                                 << "0"
                                 << "0.00";
    QTest::newRow("negative amount") << "dev_prog"
                                     << "obligation"
                                     << "-12.3"
                                     << "-12.30";
    QTest::newRow("completion") << "dev_prog"
                                << "estimate_comp"
                                << "2025-01-01T00:00:00"
                                << "Jan, 2025";
    QTest::newRow("year stamp") << "dev_prog"
                                << "exclucive_years"
                                << "2024-12-13"
                                << "Dec, 2024";
    QTest::newRow("text") << "dev_prog"
                          << "remark_status"
                          << "50% done"
                          << "50% done";
    QTest::newRow("level") << "offices"
                           << "oper_res"
                           << "2"
                           << "2 - Budget";
    QTest::newRow("odd level") << "offices"
                               << "oper_res"
                               << "9"
                               << "9";
    QTest::newRow("implementor") << "offices"
                                 << "implementor_off"
                                 << "0"
                                 << "NO";
    QTest::newRow("none") << "dev_prog"
                          << "appropriation"
                          << ""
                          << "";
}

void TestChangeHistory::valueFormats()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(ChangeHistory::formatValue(table, column, stored), shown);
}

void TestChangeHistory::noticeReachesOtherClient()
{
    DbFixture db;
    auto listener = db.connectAnother();
    ChangeFeed* feed = ChangeFeed::of(*listener);
    QCOMPARE(ChangeFeed::of(*listener), feed);
    QSignalSpy spy(feed, &ChangeFeed::changed);
    auto writer = db.connectAnother();
    writer->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Budget Office')"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("offices")});
    // A transaction that touches both tables many times: one report.
    writer->transaction([&] {
        writer->exec(QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('a')"));
        writer->exec(QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('b')"));
        writer->exec(QStringLiteral("UPDATE offices SET off_short = 'BO'"));
    });
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 2000);
    QCOMPARE(spy.at(1).at(0).toStringList(),
             QStringList({QStringLiteral("dev_prog"), QStringLiteral("offices")}));
    // Nothing changed, nothing said.
    writer->exec(QStringLiteral("UPDATE offices SET off_short = off_short"));
    writer->exec(QStringLiteral("DELETE FROM dev_prog WHERE false"));
    QTest::qWait(ChangeFeed::kGatherMs * 3);
    QCOMPARE(spy.count(), 2);
}

void TestChangeHistory::rollOverNoticesOnce()
{
    DbFixture db;
    TDataCon& writer = *db.data();
    writer.exec(QStringLiteral(
        "INSERT INTO dev_prog (title_dev, dis_status, implement_period, exclucive_years, devs_progid) "
        "OVERRIDING SYSTEM VALUE SELECT 'P' || g, 'Partial', '4 Quarter', make_date(EXTRACT(year FROM "
        "now())::int "
        "- 1, 1, 1), NULL FROM generate_series(1, 2000) g"));
    writer.exec(QStringLiteral("UPDATE dev_prog SET devs_progid = dev_progid"));
    auto listener = db.connectAnother();
    QSignalSpy spy(ChangeFeed::of(*listener), &ChangeFeed::changed);
    QCOMPARE(ChainRules::rollOver(writer), 2000);
    // Several saves in quick succession as well.
    for (int i = 0; i < 5; ++i)
        writer.exec(QStringLiteral("UPDATE dev_prog SET remark_status = $1 WHERE dev_progid = 1"), {i});
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QTest::qWait(ChangeFeed::kGatherMs * 3);
    QCOMPARE(spy.count(), 1);
    // Each carried chain has its own "added" line, filed under the chain.
    QCOMPARE(
        scalar(writer, QStringLiteral("SELECT count(DISTINCT chain_id) FROM change_history WHERE action = "
                                      "'added' AND row_quarter IS NULL AND chain_id IS NOT NULL")),
        2000);
}

void TestChangeHistory::ownChangesNotNoticed()
{
    DbFixture db;
    TDataCon& self = *db.data();
    QSignalSpy spy(ChangeFeed::of(self), &ChangeFeed::changed);
    self.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('Mayor''s Office')"));
    self.exec(QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('own')"));
    QTest::qWait(ChangeFeed::kGatherMs * 3);
    QCOMPARE(spy.count(), 0);
}

void TestChangeHistory::reconnectKeepsUserAndListens()
{
    DbFixture db;
    db.data()->exec(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res) VALUES (900, 'A', 1)"));
    auto client = db.connectAs(db.addPerson(QStringLiteral("lara"), 900));
    QSignalSpy spy(ChangeFeed::of(*client), &ChangeFeed::changed);
    QSignalSpy reconnected(client.get(), &TDataCon::reconnected);
    const int oldPid = client->backendPid();
    db.data()->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {oldPid});
    QTRY_VERIFY(
        db.data()->exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {oldPid}).isEmpty());
    // The next statement bridges the loss on a new session.
    client->exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('After')"));
    QVERIFY(client->backendPid() != oldPid);
    QCOMPARE(
        db.data()
            ->exec(QStringLiteral("SELECT changed_by FROM change_history ORDER BY change_id DESC LIMIT 1"))
            .text(QStringLiteral("changed_by")),
        QStringLiteral("lara"));
    // One refresh for what may have been missed ...
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QCOMPARE(reconnected.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(),
             QStringList({QStringLiteral("dev_prog"), QStringLiteral("offices")}));
    // ... and the new session listens.
    db.data()->exec(QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('theirs')"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 2000);
    QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{QStringLiteral("dev_prog")});
}

QTEST_MAIN(TestChangeHistory)
#include "tst_change_history.moc"
