// The accounts list of level 1: a new account waits until it is confirmed,
// a suspended one loses its login and its live session at once, a moved one
// gets its new office's level; every move is in the history. Below level 1
// the server refuses the list whatever the window does.
#include "Accounts_frame.h"
#include "Child.h"
#include "DbFixture.h"
#include "Errors.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
int rowOf(QTableWidget* grid, const QString& user)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == user)
            return r;
    return -1;
}

bool memberOf(TDataCon& admin, const QString& login, const QString& group)
{
    return admin.exec(QStringLiteral("SELECT pg_has_role($1, $2, 'MEMBER') AS m"), {login, group})
               .text(QStringLiteral("m")) == QLatin1String("t");
}
} // namespace

class TestAccountsFrame final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::Yes);
    }
    void cleanup() { Msg::clearTestHook(); }

    void confirmSuspendMove()
    {
        DbFixture db;
        TDataCon& admin = db.admin();
        admin.exec(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res) VALUES "
                                  "(1, 'CPDO', 1), (2, 'Budget Office', 2), (3, 'Health Office', 0)"));
        const DbFixture::Person newbie = db.addPerson(QStringLiteral("newbie"), 3, QStringLiteral("pending"));
        db.signInAs(1, QStringLiteral("chief"));
        const qint64 before =
            admin.exec(QStringLiteral("SELECT coalesce(max(change_id), 0) AS m FROM change_history"))
                .integer(QStringLiteral("m"));

        TAccounts_frames frame;
        frame.AfterCreation();
        QTableWidget* grid = frame.grid();
        const int row = rowOf(grid, QStringLiteral("newbie"));
        QVERIFY(row >= 0);
        QCOMPARE(grid->item(row, 5)->text(), QStringLiteral("pending"));
        QVERIFY(!memberOf(admin, newbie.login, db.role(QStringLiteral("staff"))));

        // Confirmed: the office's level group, and the register opens to it.
        grid->selectRow(row);
        QTest::mouseClick(child<QPushButton>(&frame, "confirmButton"), Qt::LeftButton);
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(grid->item(rowOf(grid, QStringLiteral("newbie")), 5)->text(), QStringLiteral("confirmed"));
        QVERIFY(memberOf(admin, newbie.login, db.role(QStringLiteral("level0"))));
        auto newbieCon = db.connectAs(newbie);
        QCOMPARE(
            newbieCon->exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
            qint64(3));

        // Moved to the budget office: level 2 from now on.
        grid->selectRow(rowOf(grid, QStringLiteral("newbie")));
        auto* office = child<QComboBox>(&frame, "officeBox");
        office->setCurrentIndex(office->findText(QStringLiteral("Budget Office")));
        QTest::mouseClick(child<QPushButton>(&frame, "moveButton"), Qt::LeftButton);
        QVERIFY(memberOf(admin, newbie.login, db.role(QStringLiteral("level2"))));
        QVERIFY(!memberOf(admin, newbie.login, db.role(QStringLiteral("level0"))));

        // Suspended: the live session ends and the login no longer logs in.
        const int pid = newbieCon->backendPid();
        grid->selectRow(rowOf(grid, QStringLiteral("newbie")));
        QTest::mouseClick(child<QPushButton>(&frame, "suspendButton"), Qt::LeftButton);
        QCOMPARE(grid->item(rowOf(grid, QStringLiteral("newbie")), 5)->text(), QStringLiteral("suspended"));
        QTRY_VERIFY(
            admin.exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {pid}).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, db.connectAs(newbie));

        // Each move is in the history, under the confirming user's name.
        const DbResult h = admin.exec(
            QStringLiteral("SELECT changed_by, changes::text AS c FROM change_history WHERE table_name = "
                           "'end_user' AND row_key = $1::int AND change_id > $2 ORDER BY change_id"),
            {newbie.userid, before});
        QStringList seen;
        for (int i = 0; i < h.rowCount(); ++i) {
            QCOMPARE(h.text(i, QStringLiteral("changed_by")), QStringLiteral("chief"));
            seen << h.text(i, QStringLiteral("c"));
        }
        QVERIFY2(seen.join(QLatin1Char(' ')).contains(QLatin1String("confirmed")) &&
                     seen.join(QLatin1Char(' ')).contains(QLatin1String("suspended")) &&
                     seen.join(QLatin1Char(' ')).contains(QLatin1String("officeid")),
                 qPrintable(seen.join(QLatin1Char('\n'))));
    }

    // Below level 1 the list stays empty and the server's refusal is shown;
    // nobody confirms their own account.
    void onlyLevelOneAndNeverOneself()
    {
        DbFixture db;
        TDataCon& admin = db.admin();
        admin.exec(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res) VALUES (1, 'CPDO', 1), "
                                  "(2, 'Budget Office', 2)"));
        db.signInAs(2, QStringLiteral("budget"));
        TAccounts_frames frame;
        frame.AfterCreation();
        QCOMPARE(frame.grid()->rowCount(), 0);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);

        const DbFixture::Person chief = db.signInAs(1, QStringLiteral("chief"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, DataCon->exec(QStringLiteral("SELECT quorvel_set_account($1::int, 'pending', 2)"),
                                   {chief.userid}));
        QCOMPARE(admin
                     .exec(QStringLiteral(
                               "SELECT account_state, officeid FROM end_user WHERE end_userid = $1::int"),
                           {chief.userid})
                     .text(QStringLiteral("officeid")),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(TestAccountsFrame)
#include "tst_accounts_frame.moc"
