// quorvel_System --close-quarter / --reopen-quarter as administrators' scripts
// run it: the account's password from the environment or standard input,
// checked as the sign-in checks it, level 1 only, exit 1 and nothing changed
// on any refusal. And --report-pdf naming a closed quarter whose rows were
// changed around the program on stderr.
#include "DataConn.h"
#include "DbFixture.h"
#include "QuarterClosing.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

void seed(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Planning and Development Office', 1, 0), (2, 'City Budget Office', 2, 0),"
        " (3, 'City Engineering Office', 0, 1);"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) VALUES "
        " ('Road', 3, '3 Quarter', '2025-01-01', 100), ('Bridge', 3, '3 Quarter', '2025-01-01', 200);"));
    const struct
    {
        const char* user;
        int office;
        int activated;
        const char* password;
    } accounts[] = {{"chief", 1, 1, "Secret#1"}, {"clerk", 2, 1, "Clerk#22"}, {"newbie", 1, 0, "Fresh#33"}};
    // Each with its own login and password.
    for (const auto& a : accounts)
        db.addPerson(QString::fromLatin1(a.user), a.office,
                     a.activated ? QStringLiteral("confirmed") : QStringLiteral("pending"), false,
                     QString::fromLatin1(a.password), a.activated);
}

const QuarterChoice kQ3{2025, QStringLiteral("3 Quarter"), 3};

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& args, const QString& password, bool viaEnvironment)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command sets it itself
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QUORVEL_PASSWORD"));
    if (viaEnvironment)
        env.insert(QStringLiteral("QUORVEL_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(binDir() + QStringLiteral("/quorvel_System"), args);
    if (!viaEnvironment)
        p.write((password + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString closingsText(TDataCon& con)
{
    return con
        .exec(QStringLiteral(
            "SELECT concat(string_agg(concat_ws('|', closing_id, closed_by, fingerprint, "
            "reopened_by, reopen_reason), ';' ORDER BY closing_id), '#', "
            "(SELECT count(*) FROM change_history WHERE table_name = 'quarter_closings')) AS t "
            "FROM quarter_closings"))
        .text(QStringLiteral("t"));
}

} // namespace

class TestQuarterCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("viaEnvironment");
        QTest::addColumn<bool>("closedBefore");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("closedAfter");
        QTest::addColumn<QString>("message");
        const QStringList close = {
            "--close-quarter",        "--year", "2025", "--quarter", "3 Quarter", "--office",
            "City Engineering Office"};
        const QStringList reopen = {
            "--reopen-quarter",       "--year", "2025", "--quarter", "3 Quarter", "--office",
            "city engineering office"};
        QTest::newRow("close, password from the environment")
            << close + QStringList{"--user", "chief"} << "Secret#1" << true << false << 0 << true
            << "The 3 Quarter of 2025 is closed for CITY ENGINEERING OFFICE. Closed by chief on";
        QTest::newRow("close, password from standard input")
            << close + QStringList{"--user", "chief"} << "Secret#1" << false << false << 0 << true
            << "Closed by chief on";
        QTest::newRow("wrong password") << close + QStringList{"--user", "chief"} << "Secret#2" << true
                                        << false << 1 << false << "The user name or password is not correct.";
        QTest::newRow("user name in other case")
            << close + QStringList{"--user", "Chief"} << "Secret#1" << true << false << 1 << false
            << "The user name or password is not correct.";
        QTest::newRow("level 2") << close + QStringList{"--user", "clerk"} << "Clerk#22" << true << false << 1
                                 << false << "Only a user of control level 1";
        QTest::newRow("not activated") << close + QStringList{"--user", "newbie"} << "Fresh#33" << true
                                       << false << 1 << false << "is not activated";
        QTest::newRow("closed already") << close + QStringList{"--user", "chief"} << "Secret#1" << true
                                        << true << 1 << true << "This quarter is closed already.";
        QTest::newRow("no such office")
            << QStringList{"--close-quarter", "--year",  "2025",   "--quarter", "3 Quarter",
                           "--office",        "Nowhere", "--user", "chief"}
            << "Secret#1" << true << false << 1 << false << "No office is named \"Nowhere\"";
        QTest::newRow("no user") << close << "Secret#1" << true << false << 2 << false << "Missing --user";
        QTest::newRow("bad quarter")
            << QStringList{"--close-quarter",         "--year", "2025", "--quarter", "5 Quarter", "--office",
                           "City Engineering Office", "--user", "chief"}
            << "Secret#1" << true << false << 2 << false << "is not one of";
        QTest::newRow("both actions")
            << close + QStringList{"--reopen-quarter", "--user", "chief"} << "Secret#1" << true << false << 2
            << false << "either --close-quarter or --reopen-quarter";
        QTest::newRow("reopen with a reason")
            << reopen + QStringList{"--user", "chief", "--reason", "Disbursement of the road was wrong"}
            << "Secret#1" << false << true << 0 << false << "is reopened for CITY ENGINEERING OFFICE";
        QTest::newRow("reopen without a reason") << reopen + QStringList{"--user", "chief"} << "Secret#1"
                                                 << true << true << 2 << true << "--reason";
        QTest::newRow("reopen with a blank reason")
            << reopen + QStringList{"--user", "chief", "--reason", "  "} << "Secret#1" << true << true << 2
            << true << "--reason";
        QTest::newRow("reopen at level 2")
            << reopen + QStringList{"--user", "clerk", "--reason", "Because"} << "Clerk#22" << true << true
            << 1 << true << "Only a user of control level 1";
        QTest::newRow("reopen, wrong password")
            << reopen + QStringList{"--user", "chief", "--reason", "Because"} << "" << false << true << 1
            << true << "not correct";
        QTest::newRow("reopen an open quarter")
            << reopen + QStringList{"--user", "chief", "--reason", "Because"} << "Secret#1" << true << false
            << 1 << false << "This quarter is not closed.";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QFETCH(bool, viaEnvironment);
        QFETCH(bool, closedBefore);
        QFETCH(int, exitCode);
        QFETCH(bool, closedAfter);
        QFETCH(QString, message);
        DbFixture db;
        seed(db);
        TDataCon& con = *db.data();
        if (closedBefore)
            QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        const QString before = closingsText(con);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        db.writeIni(ini);

        const Run r = runProgram(args + QStringList{"--ini", ini}, password, viaEnvironment);
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.exitCode).arg(r.err)));
        QCOMPARE(bool(QuarterClosing::closing(con, kQ3)), closedAfter);
        QVERIFY2((exitCode == 0 ? r.out : r.err).contains(message), qPrintable(r.out + r.err));
        QVERIFY(!r.out.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
        QVERIFY(!r.err.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
        if (exitCode != 0) {
            QCOMPARE(closingsText(con), before); // nothing changed
            return;
        }
        const DbResult history = con.exec(QStringLiteral(
            "SELECT changed_by, kind, note FROM change_history WHERE table_name = 'quarter_closings' "
            "ORDER BY change_id DESC LIMIT 1"));
        QCOMPARE(history.text(QStringLiteral("changed_by")), QStringLiteral("chief"));
        QCOMPARE(history.text(QStringLiteral("kind")),
                 closedAfter ? QStringLiteral("closing") : QStringLiteral("reopening"));
        if (!closedAfter)
            QCOMPARE(history.text(QStringLiteral("note")),
                     QStringLiteral("Disbursement of the road was wrong"));
    }

    // The report of a closed quarter is still written from what is stored;
    // a change made around the program is named on stderr.
    void reportNamesAMismatch_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("rows as closed") << false;
        QTest::newRow("changed with the triggers off") << true;
    }
    void reportNamesAMismatch()
    {
        QFETCH(bool, changed);
        DbFixture db;
        seed(db);
        {
            DbFixture::Person chief;
            chief.login = db.data()
                              ->exec(QStringLiteral("SELECT login_role FROM end_user WHERE usernames = 'chief'"))
                              .text(QStringLiteral("login_role"));
            chief.password = QStringLiteral("Secret#1");
            const auto chiefCon = db.connectAs(chief);
            QCOMPARE(QuarterClosing::close(*chiefCon, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        }
        if (changed)
            db.run(QStringLiteral("ALTER TABLE dev_prog DISABLE TRIGGER USER;"
                                  "UPDATE dev_prog SET appropriation = 999 WHERE title_dev = 'Road';"
                                  "ALTER TABLE dev_prog ENABLE TRIGGER USER;"));
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        db.writeIni(ini);
        const Run r =
            runProgram({"--report-pdf", dir.filePath(QStringLiteral("r.pdf")), "--year", "2025", "--quarter",
                        "3 Quarter", "--office", "City Engineering Office", "--user", "clerk", "--ini", ini},
                       QStringLiteral("Clerk#22"), true);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("r.pdf"))));
        QCOMPARE(r.err.contains(QStringLiteral("are not those that were closed (Closed by chief on")),
                 changed);
    }
};

QTEST_MAIN(TestQuarterCommandLine)
#include "tst_quarter_command_line.moc"
