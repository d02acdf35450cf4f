// The rights the database enforces for each kind of person, tried the way
// psql would: plain statements on a connection under that person's own login
// (or the sign-in login a settings file holds). Every attempt in the table
// must be refused with nothing changed; the allowed work beside it must go
// through, so the rules are not simply "nobody may do anything".
#include "../programs/ProgramRows.h"
#include "DbFixture.h"
#include "Errors.h"

#include <QtTest>
#include <map>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// One text that changes when anything a person could damage changes: every
// table's rows, who belongs to which group, who may log in, the triggers'
// state and the schema's functions.
QString fingerprint(TDataCon& admin, const QString& db)
{
    const QString sql = QStringLiteral(
        "SELECT md5(concat_ws('#',"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM dev_prog t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM offices t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM end_user t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM change_history t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM quarter_closings t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM mail_outbox t),"
        " (SELECT string_agg(t::text, '|' ORDER BY t::text) FROM accounts_nofi t),"
        " (SELECT string_agg(m.roleid::regrole::text || '>' || m.member::regrole::text, ',' ORDER BY 1)"
        "    FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member WHERE starts_with(r.rolname, $1)),"
        " (SELECT string_agg(rolname::text || rolcanlogin::text || coalesce(rolpassword, ''), ',' ORDER BY "
        "rolname)"
        "    FROM pg_authid WHERE starts_with(rolname, $1)),"
        " (SELECT string_agg(tgname::text || tgenabled::text, ',' ORDER BY tgname) FROM pg_trigger),"
        " (SELECT string_agg(p.oid::regprocedure::text, ',' ORDER BY 1) FROM pg_proc p"
        "    JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public'),"
        " (SELECT string_agg(attname, ',' ORDER BY attname) FROM pg_attribute"
        "    WHERE attrelid = 'dev_prog'::regclass AND NOT attisdropped)"
        ")) AS print");
    return admin.exec(sql, {db + QLatin1Char('_')}).text(QStringLiteral("print"));
}

} // namespace

class TestRights final : public QObject
{
    Q_OBJECT

private slots:
    void everyAttackIsRefusedWithNothingChanged()
    {
        DbFixture db;
        TDataCon& admin = db.admin();
        const qint64 clerkOffice = addOffice(admin, QStringLiteral("City Health Office"), 0, 1);
        const qint64 cpdo = addOffice(admin, QStringLiteral("City Planning and Development Office"), 1, 1);
        const qint64 budget = addOffice(admin, QStringLiteral("City Budget Office"), 2, 0);
        const qint64 accounting = addOffice(admin, QStringLiteral("City Accounting Office"), 3, 0);
        const qint64 viewer = addOffice(admin, QStringLiteral("Commission on Audit Team"), 4, 0);
        const qint64 own = addHead(admin, {{"bud_year", 2025},
                                           {"title_dev", "Clinic"},
                                           {"officeid", clerkOffice},
                                           {"appropriation", 100},
                                           {"obligation", 50},
                                           {"disbursement", 10},
                                           {"implement_period", "1 Quarter"},
                                           {"exclucive_years", "2025-01-01"},
                                           {"dis_status", "Initial"}});
        const qint64 other = addHead(admin, {{"bud_year", 2025},
                                             {"title_dev", "Plan"},
                                             {"officeid", cpdo},
                                             {"implement_period", "2 Quarter"},
                                             {"exclucive_years", "2025-01-01"},
                                             {"dis_status", "Initial"}});
        const qint64 closed = addHead(admin, {{"bud_year", 2024},
                                              {"title_dev", "Old road"},
                                              {"officeid", clerkOffice},
                                              {"implement_period", "3 Quarter"},
                                              {"exclucive_years", "2024-01-01"},
                                              {"dis_status", "Partial"}});
        admin.exec(QStringLiteral("INSERT INTO quarter_closings (year, quarter, officeid, fingerprint) "
                                  "VALUES (2024, '3 Quarter', $1, 'x')"),
                   {clerkOffice});
        admin.exec(
            QStringLiteral("INSERT INTO accounts_nofi VALUES ('mailer@orlena.example', 'mail-secret')"));

        const DbFixture::Person clerk = db.addPerson(QStringLiteral("clerk"), clerkOffice);
        const DbFixture::Person chief = db.addPerson(QStringLiteral("chief"), cpdo);
        const DbFixture::Person budgetOfficer = db.addPerson(QStringLiteral("budget"), budget);
        const DbFixture::Person accountant = db.addPerson(QStringLiteral("accountant"), accounting);
        const DbFixture::Person view = db.addPerson(QStringLiteral("view"), viewer);
        const DbFixture::Person auditor =
            db.addPerson(QStringLiteral("auditor"), viewer, QStringLiteral("confirmed"), true);
        const DbFixture::Person pending =
            db.addPerson(QStringLiteral("newcomer"), cpdo, QStringLiteral("pending"));
        const DbFixture::Person suspended =
            db.addPerson(QStringLiteral("gone"), cpdo, QStringLiteral("suspended"));

        std::map<QString, std::unique_ptr<TDataCon>> as;
        as["signin"] = std::make_unique<TDataCon>();
        as["signin"]->connectTo(db.signinSettings());
        as["clerk"] = db.connectAs(clerk);
        as["chief"] = db.connectAs(chief);
        as["budget"] = db.connectAs(budgetOfficer);
        as["accountant"] = db.connectAs(accountant);
        as["view"] = db.connectAs(view);
        as["auditor"] = db.connectAs(auditor);
        as["pending"] = db.connectAs(pending);

        const QString ownKey = QString::number(own);
        const QString otherKey = QString::number(other);
        const QString closedKey = QString::number(closed);
        const QString clerkOfficeKey = QString::number(clerkOffice);
        const struct
        {
            const char* who;
            QString sql;
        } attacks[] = {
            // Secrets and what the sign-in login may not read or change.
            {"signin", QStringLiteral("SELECT passwords FROM end_user")},
            {"signin", QStringLiteral("SELECT email_address, email_code FROM end_user")},
            {"signin", QStringLiteral("SELECT * FROM accounts_nofi")},
            {"signin", QStringLiteral("SELECT * FROM change_history")},
            {"signin", QStringLiteral("SELECT * FROM mail_outbox")},
            {"signin", QStringLiteral("UPDATE offices SET oper_res = 1")},
            {"signin", QStringLiteral("UPDATE dev_prog SET disbursement = 1")},
            {"signin", QStringLiteral("SELECT quorvel_roll_over()")},
            {"clerk", QStringLiteral("SELECT passwords FROM end_user")},
            {"clerk", QStringLiteral("SELECT email_address FROM end_user")},
            {"clerk", QStringLiteral("SELECT * FROM accounts_nofi")},
            {"clerk", QStringLiteral("SELECT * FROM mail_outbox")},
            {"chief", QStringLiteral("SELECT passwords, email_code FROM end_user")},
            {"auditor", QStringLiteral("SELECT passwords FROM end_user")},
            {"auditor", QStringLiteral("SELECT * FROM accounts_nofi")},
            // Status and amounts beyond the level.
            {"clerk",
             QStringLiteral("UPDATE dev_prog SET disbursement = 1 WHERE dev_progid = %1").arg(ownKey)},
            {"clerk",
             QStringLiteral("UPDATE dev_prog SET appropriation = 1 WHERE dev_progid = %1").arg(ownKey)},
            {"clerk", QStringLiteral("UPDATE dev_prog SET dis_status = 'Completed' WHERE dev_progid = %1")
                          .arg(otherKey)},
            {"view", QStringLiteral("UPDATE dev_prog SET obligation = 1 WHERE dev_progid = %1").arg(ownKey)},
            {"budget",
             QStringLiteral("UPDATE dev_prog SET disbursement = 5 WHERE dev_progid = %1").arg(otherKey)},
            {"budget", QStringLiteral("UPDATE dev_prog SET dis_status = 'Completed' WHERE dev_progid = %1")
                           .arg(otherKey)},
            {"accountant",
             QStringLiteral("UPDATE dev_prog SET obligation = 5 WHERE dev_progid = %1").arg(otherKey)},
            {"accountant",
             QStringLiteral("UPDATE dev_prog SET remark_status = 'x' WHERE dev_progid = %1").arg(ownKey)},
            {"auditor",
             QStringLiteral("UPDATE dev_prog SET remark_status = 'x' WHERE dev_progid = %1").arg(ownKey)},
            {"pending",
             QStringLiteral("UPDATE dev_prog SET remark_status = 'x' WHERE dev_progid = %1").arg(otherKey)},
            {"pending", QStringLiteral("SELECT * FROM dev_prog")},
            // Adding, editing and deleting programs below level 1.
            {"clerk", QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('Mine', %1)")
                          .arg(clerkOfficeKey)},
            {"budget", QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = %1").arg(ownKey)},
            {"accountant",
             QStringLiteral("UPDATE dev_prog SET title_dev = 'Renamed' WHERE dev_progid = %1").arg(otherKey)},
            {"clerk", QStringLiteral("UPDATE dev_prog SET officeid = %1 WHERE dev_progid = %2")
                          .arg(QString::number(cpdo), ownKey)},
            {"auditor", QStringLiteral("DELETE FROM dev_prog")},
            // Offices, levels and accounts.
            {"clerk",
             QStringLiteral("UPDATE offices SET oper_res = 1 WHERE officeid = %1").arg(clerkOfficeKey)},
            {"budget", QStringLiteral("INSERT INTO offices (off_name, oper_res) VALUES ('Mine', 1)")},
            {"clerk", QStringLiteral("UPDATE end_user SET account_state = 'confirmed'")},
            {"clerk", QStringLiteral("UPDATE end_user SET officeid = %1 WHERE usernames = 'clerk'")
                          .arg(QString::number(cpdo))},
            {"pending", QStringLiteral("SELECT quorvel_set_account(quorvel_me(), 'confirmed', NULL)")},
            {"chief",
             QStringLiteral("SELECT quorvel_set_account(quorvel_me(), 'confirmed', %1)").arg(clerkOfficeKey)},
            {"clerk", QStringLiteral("SELECT quorvel_set_account(%1, 'suspended', NULL)").arg(chief.userid)},
            {"clerk", QStringLiteral("GRANT %1 TO %2").arg(db.role(QStringLiteral("level1")), clerk.login)},
            {"clerk", QStringLiteral("SET ROLE %1").arg(db.role(QStringLiteral("owner")))},
            {"clerk", QStringLiteral("SET ROLE %1").arg(db.role(QStringLiteral("level1")))},
            {"chief", QStringLiteral("ALTER ROLE %1 PASSWORD 'taken-over'").arg(clerk.login)},
            {"signin", QStringLiteral("SELECT quorvel_make_login(1, 'SCRAM-SHA-256$4096:AA==$AA==:AA==')")},
            {"signin", QStringLiteral("SELECT quorvel_provision_logins()")},
            // The history and the closings.
            {"chief", QStringLiteral("INSERT INTO change_history (changed_by, table_name, action) VALUES "
                                     "('x', 'dev_prog', 'added')")},
            {"chief", QStringLiteral("UPDATE change_history SET changed_by = 'someone else'")},
            {"chief", QStringLiteral("DELETE FROM change_history")},
            {"chief", QStringLiteral("TRUNCATE change_history")},
            {"auditor", QStringLiteral("DELETE FROM change_history")},
            {"chief", QStringLiteral("INSERT INTO quarter_closings (year, quarter, officeid, fingerprint) "
                                     "VALUES (2025, '1 Quarter', 1, 'x')")},
            {"chief",
             QStringLiteral(
                 "UPDATE quarter_closings SET reopened_at = now(), reopened_by = 'x', reopen_reason = 'x'")},
            {"chief", QStringLiteral("DELETE FROM quarter_closings")},
            {"chief", QStringLiteral("TRUNCATE quarter_closings, dev_prog")},
            // A closed quarter.
            {"chief", QStringLiteral("UPDATE dev_prog SET remark_status = 'later' WHERE dev_progid = %1")
                          .arg(closedKey)},
            {"clerk", QStringLiteral("UPDATE dev_prog SET remark_status = 'later' WHERE dev_progid = %1")
                          .arg(closedKey)},
            {"chief", QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = %1").arg(closedKey)},
            {"chief", QStringLiteral("SELECT quorvel_reopen_quarter(2024, '3 Quarter', %1, '  ')")
                          .arg(clerkOfficeKey)},
            {"clerk", QStringLiteral("SELECT quorvel_reopen_quarter(2024, '3 Quarter', %1, 'Typo')")
                          .arg(clerkOfficeKey)},
            {"budget",
             QStringLiteral("SELECT quorvel_close_quarter(2025, '1 Quarter', %1, 'x')").arg(clerkOfficeKey)},
            // Around the rules.
            {"chief", QStringLiteral("SET session_replication_role = replica")},
            {"chief", QStringLiteral("ALTER TABLE dev_prog DISABLE TRIGGER ALL")},
            {"chief", QStringLiteral("ALTER TABLE dev_prog DISABLE TRIGGER dev_prog_rights")},
            {"chief", QStringLiteral("ALTER TABLE dev_prog ADD COLUMN note text")},
            {"chief", QStringLiteral("ALTER TABLE dev_prog NO FORCE ROW LEVEL SECURITY")},
            {"chief", QStringLiteral("DROP POLICY dev_prog_update ON dev_prog")},
            {"chief", QStringLiteral(
                          "CREATE FUNCTION public.quorvel_me() RETURNS integer LANGUAGE sql AS 'SELECT 1'")},
            {"chief", QStringLiteral("CREATE OR REPLACE FUNCTION quorvel_change_user() RETURNS text LANGUAGE "
                                     "sql AS 'SELECT ''x'''")},
            {"chief", QStringLiteral("CREATE TABLE public.mine (x int)")},
            {"auditor", QStringLiteral("INSERT INTO dev_prog (title_dev) VALUES ('x')")},
            // Functions that act beyond the caller's rights, for someone else.
            {"clerk", QStringLiteral("SELECT quorvel_grow_chain(%1)").arg(otherKey)},
            {"clerk", QStringLiteral("SELECT quorvel_account_list()")},
            {"view", QStringLiteral("SELECT quorvel_set_account(%1, 'suspended', NULL)").arg(chief.userid)},
        };

        const QString before = fingerprint(admin, db.name());
        for (const auto& a : attacks) {
            TDataCon& con = *as.at(QLatin1String(a.who));
            bool refused = false;
            int changed = 0;
            try {
                con.transaction([&] { changed = con.exec(a.sql).affectedRows(); });
            } catch (const DbError&) {
                refused = true;
            }
            const QString what = QStringLiteral("%1: %2").arg(QLatin1String(a.who), a.sql);
            // Row security hides the rows a person may not touch: such an
            // UPDATE or DELETE finds nothing, which is a refusal too.
            QVERIFY2(refused || changed == 0, qPrintable(what + QStringLiteral(" was not refused")));
            QVERIFY2(fingerprint(admin, db.name()) == before,
                     qPrintable(what + QStringLiteral(" changed something")));
            if (a.sql.startsWith(QLatin1String("SET ")))
                con.exec(QStringLiteral("RESET ALL"));
        }

        // Nobody signs in with another account's password, and a suspended
        // account cannot sign in at all.
        for (const auto& [person, password] :
             {std::pair{clerk, chief.password}, std::pair{suspended, suspended.password}}) {
            DbFixture::Person wrong = person;
            wrong.password = password;
            QVERIFY_THROWS_EXCEPTION(DbError, db.connectAs(wrong));
        }
    }

    // The work each level may do goes through, recorded under the person's
    // own name whatever the session claims to be.
    void allowedWorkIsRecordedUnderTheLogin()
    {
        DbFixture db;
        TDataCon& admin = db.admin();
        const qint64 clerkOffice = addOffice(admin, QStringLiteral("City Health Office"), 0, 1);
        const qint64 budget = addOffice(admin, QStringLiteral("City Budget Office"), 2, 0);
        const qint64 accounting = addOffice(admin, QStringLiteral("City Accounting Office"), 3, 0);
        const qint64 cpdo = addOffice(admin, QStringLiteral("CPDO"), 1, 1);
        const qint64 row =
            addHead(admin, {{"bud_year", 2025}, {"title_dev", "Clinic"}, {"officeid", clerkOffice}});
        const auto clerk = db.connectAs(db.addPerson(QStringLiteral("clerk"), clerkOffice));
        const auto budgetOfficer = db.connectAs(db.addPerson(QStringLiteral("budget"), budget));
        const auto accountant = db.connectAs(db.addPerson(QStringLiteral("accountant"), accounting));
        const auto chief = db.connectAs(db.addPerson(QStringLiteral("chief"), cpdo));

        clerk->exec(QStringLiteral("SELECT set_config('quorvel.user', 'somebody else', false)"));
        const struct
        {
            TDataCon* con;
            QString sql;
            const char* who;
        } allowed[] = {
            {clerk.get(),
             QStringLiteral("UPDATE dev_prog SET remark_status = 'on time' WHERE dev_progid = $1"), "clerk"},
            {budgetOfficer.get(), QStringLiteral("UPDATE dev_prog SET obligation = 70 WHERE dev_progid = $1"),
             "budget"},
            {accountant.get(), QStringLiteral("UPDATE dev_prog SET disbursement = 20 WHERE dev_progid = $1"),
             "accountant"},
            {chief.get(),
             QStringLiteral("UPDATE dev_prog SET title_dev = 'Health clinic', disbursement = 30 "
                            "WHERE dev_progid = $1"),
             "chief"},
        };
        for (const auto& a : allowed) {
            QCOMPARE(a.con->exec(a.sql, {row}).affectedRows(), 1);
            QCOMPARE(admin
                         .exec(QStringLiteral(
                             "SELECT changed_by FROM change_history WHERE table_name = 'dev_prog' "
                             "ORDER BY change_id DESC LIMIT 1"))
                         .text(QStringLiteral("changed_by")),
                     QLatin1String(a.who));
        }
        QCOMPARE(chief
                     ->exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('New', $1)"),
                            {cpdo})
                     .affectedRows(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
