// The sign-in rules against a real server: the account lookup with the
// password check, and the one-live-session rule with other clients as extra
// connections.
#include "DataConn.h"
#include "DbFixture.h"
#include "Passwords.h"
#include "SignIn.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
QString addAccount(const DbFixture& db, const QString& user, const QVariant& storedPassword, int officeid = 1,
                   int activate = 1)
{
    return db.data()
        ->exec(
            QStringLiteral("INSERT INTO end_user (end_fname, end_lname, usernames, passwords, officeid, "
                           "email_address, activate_status) VALUES ('Dina', 'Default', $1, $2, $3, $4, $5) "
                           "RETURNING end_userid"),
            {user, storedPassword, officeid, QStringLiteral("dina@orlena.example"), activate})
        .text(QStringLiteral("end_userid"));
}

void recordSessionOf(const DbFixture& db, const QString& userid, TDataCon& client)
{
    db.data()->exec(
        QStringLiteral("UPDATE end_user SET status_up = 1, pid = a.pid, client_port = a.client_port "
                       "FROM pg_stat_activity a WHERE a.pid = $1 AND end_userid = $2"),
        {client.backendPid(), userid});
}

bool backendAlive(const DbFixture& db, int pid)
{
    return !db.data()->exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {pid}).isEmpty();
}
} // namespace

class TestSignInRules final : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("found");
        const QString longName(1000, QLatin1Char('x'));
        const QString longPass(1000, QLatin1Char('y'));
        QTest::newRow("plain") << "dina"
                               << "dina"
                               << "s3cret"
                               << "s3cret" << true;
        QTest::newRow("wrong password") << "dina"
                                        << "dina"
                                        << "s3cret"
                                        << "s3cre" << false;
        QTest::newRow("quotes") << "O'Brien"
                                << "O'Brien"
                                << "it's \"ok\""
                                << "it's \"ok\"" << true;
        QTest::newRow("quote breaking out") << "dina"
                                            << "dina' or '1'='1"
                                            << "x"
                                            << "x' or '1'='1" << false;
        QTest::newRow("backslashes") << "back\\slash"
                                     << "back\\slash"
                                     << "p\\w\\"
                                     << "p\\w\\" << true;
        QTest::newRow("percent is no wildcard") << "dina"
                                                << "d%"
                                                << "x"
                                                << "x" << false;
        QTest::newRow("underscore is no wildcard") << "dina"
                                                   << "d_na"
                                                   << "x"
                                                   << "x" << false;
        QTest::newRow("percent in a name") << "50%_off"
                                           << "50%_off"
                                           << "x"
                                           << "x" << true;
        QTest::newRow("non-ASCII") << "Muñoz-Šťastný"
                                   << "Muñoz-Šťastný"
                                   << "contraseña€"
                                   << "contraseña€" << true;
        QTest::newRow("case matters") << "Dina"
                                      << "dina"
                                      << "x"
                                      << "x" << false;
        QTest::newRow("1000 characters") << longName << longName << longPass << longPass << true;
        QTest::newRow("1000 characters wrong") << longName << longName << longPass << longName << false;
        QTest::newRow("only blanks") << "dina"
                                     << "    "
                                     << "x"
                                     << "    " << false;
        QTest::newRow("leading blank is part of the name") << "dina"
                                                           << " dina"
                                                           << "x"
                                                           << "x" << false;
        QTest::newRow("trailing blank is part of the name") << "dina"
                                                            << "dina "
                                                            << "x"
                                                            << "x" << false;
        QTest::newRow("blanks stored, blanks typed") << " dina "
                                                     << " dina "
                                                     << "x"
                                                     << "x" << true;
        QTest::newRow("empty") << "dina"
                               << ""
                               << "x"
                               << "" << false;
    }
    void lookup()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, typedPassword);
        QFETCH(bool, found);
        DbFixture db;
        const QString id = addAccount(db, stored, hashPassword(password));
        const auto account = SignIn().findAccount(typed, typedPassword);
        QCOMPARE(account.has_value(), found);
        if (found) {
            QCOMPARE(account->end_userid, id);
            QCOMPARE(account->fullname, QStringLiteral("DINA DEFAULT"));
            QCOMPARE(account->email_address, QStringLiteral("dina@orlena.example"));
            QCOMPARE(account->officeid, QStringLiteral("1"));
            QCOMPARE(account->activate_status, 1);
        }
    }

    void legacyPasswordIsReplacedByItsHash()
    {
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("it's old"));
        const auto stored = [&] {
            return db.data()
                ->exec(QStringLiteral("SELECT passwords FROM end_user WHERE end_userid = $1"), {id})
                .text(QStringLiteral("passwords"));
        };
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("it's ol")));
        QCOMPARE(stored(), QStringLiteral("it's old"));

        QVERIFY(SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("it's old")));
        QVERIFY(isPasswordHash(stored()));
        QVERIFY(verifyPassword(QStringLiteral("it's old"), stored()));
        // From now on the hash answers.
        QVERIFY(SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("it's old")));
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), stored()));
    }

    void missingPasswordNeverMatches()
    {
        DbFixture db;
        addAccount(db, QStringLiteral("dina"), QVariant());
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), QString()));
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("x")));
    }

    void firstRowThatVerifiesWins()
    {
        DbFixture db;
        // Twins survive only in data from before the unique index.
        db.run(QStringLiteral("DROP INDEX end_user_usernames_lower_key"));
        const QString first = addAccount(db, QStringLiteral("twin"), hashPassword(QStringLiteral("one")));
        const QString second = addAccount(db, QStringLiteral("twin"), hashPassword(QStringLiteral("two")));
        QCOMPARE(SignIn().findAccount(QStringLiteral("twin"), QStringLiteral("two"))->end_userid, second);
        QCOMPARE(SignIn().findAccount(QStringLiteral("twin"), QStringLiteral("one"))->end_userid, first);
    }

    void neverSignedInIsFree()
    {
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        QCOMPARE(SignIn().checkSession(id, SignIn::backendPid()), SignIn::SessionState::Free);
        // Signed in once, but no session was ever listed for it.
        db.data()->exec(QStringLiteral("UPDATE end_user SET status_up = 1 WHERE end_userid = $1"), {id});
        QCOMPARE(SignIn().checkSession(id, SignIn::backendPid()), SignIn::SessionState::Free);
    }

    void endedSessionIsFree()
    {
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto other = db.connectAnother();
        const int otherPid = other->backendPid();
        recordSessionOf(db, id, *other);
        QCOMPARE(SignIn().checkSession(id, SignIn::backendPid()), SignIn::SessionState::ActiveElsewhere);
        other.reset();
        QTRY_VERIFY(!backendAlive(db, otherPid));
        QCOMPARE(SignIn().checkSession(id, SignIn::backendPid()), SignIn::SessionState::Free);
    }

    void otherProgramsDoNotCount()
    {
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto psql = db.connectAnother(QStringLiteral("psql"));
        recordSessionOf(db, id, *psql);
        QCOMPARE(SignIn().checkSession(id, SignIn::backendPid()), SignIn::SessionState::Free);
    }

    void liveSessionElsewhere_data()
    {
        QTest::addColumn<int>("idleMinutes");
        QTest::addColumn<SignIn::SessionState>("state");
        QTest::addColumn<bool>("otherStillAlive");
        QTest::newRow("active within the idle time")
            << SignIn::kIdleMinutes << SignIn::SessionState::ActiveElsewhere << true;
        QTest::newRow("idle for the idle time") << 0 << SignIn::SessionState::EndedIdle << false;
    }
    void liveSessionElsewhere()
    {
        QFETCH(int, idleMinutes);
        QFETCH(SignIn::SessionState, state);
        QFETCH(bool, otherStillAlive);
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto other = db.connectAnother();
        const int otherPid = other->backendPid();
        recordSessionOf(db, id, *other);

        QCOMPARE(SignIn(idleMinutes).checkSession(id, SignIn::backendPid()), state);
        if (otherStillAlive) {
            QVERIFY(backendAlive(db, otherPid));
            return;
        }
        // Ended on the server: the next attempt finds the account free.
        QTRY_VERIFY(!backendAlive(db, otherPid));
        QCOMPARE(SignIn(idleMinutes).checkSession(id, SignIn::backendPid()), SignIn::SessionState::Free);
    }

    void ownSessionIsNotAnotherUnit()
    {
        DbFixture db;
        const QString id = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        const QString own = SignIn::backendPid();
        SignIn().recordSession(id, own);
        const DbResult r = db.data()->exec(
            QStringLiteral(
                "SELECT e.status_up, e.pid, e.client_port, a.client_port AS own_port FROM end_user e, "
                "pg_stat_activity a WHERE e.end_userid = $1 AND a.pid = pg_backend_pid()"),
            {id});
        QCOMPARE(r.integer(QStringLiteral("status_up")), qint64(1));
        QCOMPARE(r.text(QStringLiteral("pid")), own);
        QCOMPARE(r.text(QStringLiteral("client_port")), r.text(QStringLiteral("own_port")));
        QVERIFY(r.integer(QStringLiteral("own_port")) > 0);

        QCOMPARE(SignIn().checkSession(id, own), SignIn::SessionState::OwnSession);
        QCOMPARE(SignIn(0).checkSession(id, own), SignIn::SessionState::OwnSession);
        QVERIFY(db.data()->isConnected());
    }

    void controlLevel_data()
    {
        QTest::addColumn<QString>("officeid");
        QTest::addColumn<int>("oper_res");
        QTest::newRow("level 1") << "1" << 1;
        QTest::newRow("level 3") << "3" << 3;
        QTest::newRow("empty level") << "4" << 0;
        QTest::newRow("missing office") << "99" << 0;
        QTest::newRow("no office") << "" << 0;
    }
    void controlLevel()
    {
        QFETCH(QString, officeid);
        QFETCH(int, oper_res);
        DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res) VALUES (1, 'A', 1), (3, 'C', 3), "
            "(4, 'D', NULL)"));
        QCOMPARE(SignIn::operRes(officeid), oper_res);
    }
};

QTEST_GUILESS_MAIN(TestSignInRules)
#include "tst_signin_rules.moc"
