// User names and passwords at the edges: names that look like patterns,
// names in another letter case, text the server would cut short, and a
// stored password that is empty.
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "SignIn.h"
#include "SignupRules.h"

#include <QProcess>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
void addUser(TDataCon& d, const QString& name, const QVariant& password = QStringLiteral("x"))
{
    d.exec(QStringLiteral("INSERT INTO end_user (usernames, passwords, activate_status) VALUES ($1, $2, 1)"),
           {name, password});
}

SignupInput signup(const QString& name)
{
    return {QStringLiteral("Ana"),
            QStringLiteral("Cruz"),
            name,
            QStringLiteral("pw"),
            QString(),
            QStringLiteral("ana@example.org")};
}
} // namespace

class TestAccountNames final : public QObject
{
    Q_OBJECT

private slots:
    // The check matches the typed name itself, in any letter case, and
    // nothing else: %, _ and backslash are no wildcards.
    void availability_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("available");
        QTest::newRow("same") << "ana"
                              << "ana" << false;
        QTest::newRow("other case") << "Ana"
                                    << "aNA" << false;
        QTest::newRow("backslash, existing") << "a\\b"
                                             << "a\\b" << false;
        QTest::newRow("trailing backslash") << "ana\\"
                                            << "ana\\" << false;
        QTest::newRow("percent is no wildcard") << "anabel"
                                                << "ana%" << true;
        QTest::newRow("underscore is no wildcard") << "anb"
                                                   << "a_b" << true;
        QTest::newRow("underscore itself") << "a_b"
                                           << "A_B" << false;
        QTest::newRow("other name") << "ana"
                                    << "anabel" << true;
    }
    void availability()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(bool, available);
        DbFixture db;
        addUser(*db.data(), existing);
        db.useSigninLogin();
        QCOMPARE(SignupRules::userNameAvailable(typed), available);
    }

    // Two sign-ups that both passed the check: the second is told plainly.
    void nameTakenMeanwhile_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::newRow("same") << "ana"
                              << "ana";
        QTest::newRow("other case") << "ANA"
                                    << "ana";
    }
    void nameTakenMeanwhile()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (officeid, off_name) VALUES (1, 'A')"));
        addUser(*db.data(), existing);
        db.useSigninLogin();
        try {
            SignupRules::insertAccount(signup(typed), QStringLiteral("1"));
            QFAIL("a second account of the name was stored");
        } catch (const QuorvelError& e) {
            QCOMPARE(e.text(), QStringLiteral("This user name is already taken."));
        }
        QCOMPARE(db.data()
                     ->exec(QStringLiteral("SELECT count(*) AS n FROM end_user"))
                     .integer(QStringLiteral("n")),
                 qint64(1));
    }

    // Data from before the index with names that differ only in case: the
    // schema still runs, says which names clash and leaves the index out.
    void schemaNamesClashingUserNames()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        d.exec(QStringLiteral("DROP INDEX end_user_usernames_lower_key"));
        addUser(d, QStringLiteral("Ana"));
        addUser(d, QStringLiteral("ana"));
        addUser(d, QStringLiteral("bo"));
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGDATABASE"), db.name());
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"), {"-X", "-v", "ON_ERROR_STOP=1", "-q", "-h", db.settings().server,
                                            "-f", sourceDir() + QStringLiteral("/src/data/schema.sql")});
        QVERIFY(psql.waitForFinished(60000));
        const QString err = QString::fromUtf8(psql.readAllStandardError());
        QVERIFY2(psql.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("WARNING")) && err.contains(QLatin1String("ana")),
                 qPrintable(err));
        QVERIFY(
            d.exec(QStringLiteral("SELECT 1 FROM pg_class WHERE relname = 'end_user_usernames_lower_key'"))
                .isEmpty());
        // Once the twins are gone, running it again makes the index.
        d.exec(QStringLiteral("DELETE FROM end_user WHERE usernames = 'ana'"));
        d.execScript(readFile(sourceDir() + QStringLiteral("/src/data/schema.sql")));
        QVERIFY(
            !d.exec(QStringLiteral("SELECT 1 FROM pg_class WHERE relname = 'end_user_usernames_lower_key'"))
                 .isEmpty());
    }

    // libpq would end the name at NUL: "name\0rest" must not sign in as "name".
    void nameWithNulIsRefused()
    {
        DbFixture db;
        db.addPerson(QStringLiteral("name"), 0, QStringLiteral("confirmed"), false, QStringLiteral("secret"));
        db.useSigninLogin();
        try {
            SignIn().findAccount(QString::fromUtf8("name\0rest", 9), QStringLiteral("secret"));
            QFAIL("text with NUL was sent");
        } catch (const QuorvelError& e) {
            QVERIFY2(e.text().contains(QLatin1String("NUL")), qPrintable(e.text()));
        }
        QVERIFY(SignIn().findAccount(QStringLiteral("name"), QStringLiteral("secret")));
    }

    // An account without a login (older data before the administrator gave
    // logins), or with an old stored password, lets nobody in.
    void accountWithoutLoginLetsNobodyIn_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty, empty typed") << QVariant(QStringLiteral("")) << "";
        QTest::newRow("empty, something typed") << QVariant(QStringLiteral("")) << "x";
        QTest::newRow("NULL, empty typed") << QVariant() << "";
        QTest::newRow("old password typed") << QVariant(QStringLiteral("x")) << "x";
    }
    void accountWithoutLoginLetsNobodyIn()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        DbFixture db;
        addUser(*db.data(), QStringLiteral("ana"), stored);
        db.useSigninLogin();
        QVERIFY(!SignIn().findAccount(QStringLiteral("ana"), typed));
    }
};

QTEST_GUILESS_MAIN(TestAccountNames)
#include "tst_account_names.moc"
