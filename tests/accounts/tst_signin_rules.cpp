// The sign-in rules against a real server: the server checks the password
// when the account's own login connects, and keeps the one-live-session rule,
// with other clients as extra connections under the same login.
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "SignIn.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// An account with its own login and password, in office 1.
DbFixture::Person addAccount(const DbFixture& db, const QString& user, const QString& password,
                             const QString& state = QStringLiteral("confirmed"))
{
    DbFixture::Person p = db.addPerson(user, 1, state, false, password);
    db.data()->exec(QStringLiteral("UPDATE end_user SET end_fname = 'Dina', end_lname = 'Default', "
                                   "email_address = 'dina@orlena.example' WHERE end_userid = $1::int"),
                    {p.userid});
    return p;
}

// The recorded session of the account, as the server keeps it.
QString recordedPid(const DbFixture& db, const QString& userid)
{
    return db.data()
        ->exec(QStringLiteral("SELECT pid FROM end_user WHERE end_userid = $1::int"), {userid})
        .text(QStringLiteral("pid"));
}

bool backendAlive(const DbFixture& db, int pid)
{
    return !db.data()->exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {pid}).isEmpty();
}

// Runs `body` with DataCon pointing at `con`.
template <typename F> auto as(TDataCon& con, F body)
{
    TDataCon* const before = DataCon;
    DataCon = &con;
    struct Back
    {
        TDataCon* before;
        ~Back() { DataCon = before; }
    } back{before};
    return body();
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
        const DbFixture::Person p = addAccount(db, stored, password);
        TDataCon& signin = db.useSigninLogin();
        const auto account = SignIn().findAccount(typed, typedPassword);
        QCOMPARE(account.has_value(), found);
        if (!found) {
            // The connection stays the sign-in login's.
            QCOMPARE(signin.settings().user, db.role(QStringLiteral("signin")));
            return;
        }
        QCOMPARE(account->end_userid, p.userid);
        QCOMPARE(account->fullname, QStringLiteral("DINA DEFAULT"));
        QCOMPARE(account->email_address, QStringLiteral("dina@orlena.example"));
        QCOMPARE(account->officeid, QStringLiteral("1"));
        QCOMPARE(account->activate_status, 1);
        QCOMPARE(account->account_state, QStringLiteral("confirmed"));
        // The session goes on under the person's own login.
        QCOMPARE(signin.exec(QStringLiteral("SELECT session_user AS u")).text(QStringLiteral("u")), p.login);
    }

    // The password travels to no table: the server holds only its SCRAM
    // verifier, and an account's old argon2 hash, if any, lets nobody in.
    void passwordIsTheLoginsOwn()
    {
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("it's new"));
        db.data()->exec(
            QStringLiteral("UPDATE end_user SET passwords = 'it''s old' WHERE end_userid = $1::int"),
            {p.userid});
        db.useSigninLogin();
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("it's old")));
        QVERIFY(!SignIn().findAccount(QStringLiteral("dina"), QString()));
        QVERIFY(SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("it's new")));
        const QString verifier =
            db.data()
                ->exec(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"), {p.login})
                .text(QStringLiteral("rolpassword"));
        QVERIFY2(verifier.startsWith(QLatin1String("SCRAM-SHA-256$")), qPrintable(verifier));
    }

    void suspendedAccountsAreTold()
    {
        DbFixture db;
        addAccount(db, QStringLiteral("dina"), QStringLiteral("x"), QStringLiteral("suspended"));
        db.useSigninLogin();
        const auto account = SignIn().findAccount(QStringLiteral("dina"), QStringLiteral("x"));
        QVERIFY(account);
        QCOMPARE(account->account_state, QStringLiteral("suspended"));
        QVERIFY(account->end_userid.isEmpty());
    }

    void neverSignedInIsFree()
    {
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto me = db.connectAs(p);
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        QCOMPARE(recordedPid(db, p.userid), QString::number(me->backendPid()));
    }

    void endedSessionIsFree()
    {
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto other = db.connectAs(p);
        const int otherPid = other->backendPid();
        QCOMPARE(as(*other, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        auto me = db.connectAs(p);
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::ActiveElsewhere);
        other.reset();
        QTRY_VERIFY(!backendAlive(db, otherPid));
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
    }

    void otherProgramsDoNotCount()
    {
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto psql = db.connectAs(p, QStringLiteral("psql"));
        QCOMPARE(as(*psql, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        auto me = db.connectAs(p);
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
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
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto other = db.connectAs(p);
        const int otherPid = other->backendPid();
        as(*other, [] { return SignIn().claimSession(); });
        auto me = db.connectAs(p);

        QCOMPARE(as(*me, [&] { return SignIn(idleMinutes).claimSession(); }), state);
        if (otherStillAlive) {
            QVERIFY(backendAlive(db, otherPid));
            return;
        }
        // Ended on the server: the next attempt finds the account free.
        QTRY_VERIFY(!backendAlive(db, otherPid));
        QCOMPARE(as(*me, [&] { return SignIn(idleMinutes).claimSession(); }), SignIn::SessionState::Free);
    }

    void ownSessionIsNotAnotherUnit()
    {
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        auto me = db.connectAs(p);
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        QCOMPARE(as(*me, [] { return SignIn().claimSession(); }), SignIn::SessionState::OwnSession);
        QCOMPARE(as(*me, [] { return SignIn(0).claimSession(); }), SignIn::SessionState::OwnSession);
        QVERIFY(me->isConnected());
    }

    // A client whose server process went away reconnects through the bridge
    // and claims the account again in the same step as the sign-in does:
    // when another unit signed in meanwhile (it found the account free, or
    // ended the idle session), the reconnected client stops without running
    // anything more under that account.
    void reconnectedClientClaimsAgain_data()
    {
        QTest::addColumn<bool>("otherSignsInMeanwhile");
        QTest::newRow("nobody else: goes on") << false;
        QTest::newRow("another unit signed in: stops") << true;
    }
    void reconnectedClientClaimsAgain()
    {
        QFETCH(bool, otherSignsInMeanwhile);
        DbFixture db;
        const DbFixture::Person p = addAccount(db, QStringLiteral("dina"), QStringLiteral("x"));
        db.data()->exec(
            QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res) VALUES (1, 'A', 0)"));
        const qint64 row =
            db.data()
                ->exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid) VALUES ('Road', 1) "
                                      "RETURNING dev_progid"))
                .integer(QStringLiteral("dev_progid"));
        auto a = db.connectAs(p);
        a->setReconnectLimit(5000);
        QCOMPARE(as(*a, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        QSignalSpy taken(a.get(), &TDataCon::sessionTaken);

        // A's server process ends (network loss, an administrator, B's
        // sign-in ending an idle session).
        db.data()->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {a->backendPid()});
        QTRY_VERIFY(!backendAlive(db, a->backendPid()));
        std::unique_ptr<TDataCon> b;
        if (otherSignsInMeanwhile) {
            b = db.connectAs(p);
            QCOMPARE(as(*b, [] { return SignIn().claimSession(); }), SignIn::SessionState::Free);
        }

        const auto save = [&] {
            a->exec(QStringLiteral("UPDATE dev_prog SET remark_status = 'from A' WHERE dev_progid = $1"),
                    {row});
        };
        if (!otherSignsInMeanwhile) {
            save();
            QCOMPARE(recordedPid(db, p.userid), QString::number(a->backendPid()));
            QCOMPARE(taken.count(), 0);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(ConnectionLostError, save());
        QTRY_COMPARE(taken.count(), 1);
        QVERIFY(!a->isConnected());
        QCOMPARE(db.data()
                     ->exec(QStringLiteral("SELECT remark_status FROM dev_prog WHERE dev_progid = $1"), {row})
                     .text(QStringLiteral("remark_status")),
                 QString());
        QCOMPARE(recordedPid(db, p.userid), QString::number(b->backendPid()));
        // B was let in once, and A could not take the account back.
        QCOMPARE(as(*b, [] { return SignIn().claimSession(); }), SignIn::SessionState::OwnSession);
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
