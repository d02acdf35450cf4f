// Closing a quarter against a real server: who may close and reopen, what the
// database then refuses from any client, what it still allows (chain growth
// into open quarters, the year roll-over), the history of closings, and the
// fingerprint that tells a change made around the program.
#include "ChainRules.h"
#include "ChangeHistory.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "QuarterClosing.h"
#include "QuarterLock.h"
#include "Report20Rules.h"
#include "StatusSave.h"

#include <QtConcurrent>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kClosedText = QStringLiteral("The 3 Quarter of 2025 is closed for CITY ENGINEERING OFFICE.");
const QuarterChoice kQ3{2025, QStringLiteral("3 Quarter"), 3};

// Offices of every kind; rows of the closed quarter (10, 15: the latter
// with its quarter in other letter case, as the report matches it), of other
// quarters, years and offices, and one without a year stamp.
void fill(DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Planning and Development Office', 1, 0), (2, 'City Budget Office', 2, 0),"
        " (3, 'City Engineering Office', 0, 1), (4, 'City Health Office', 0, 1), (5, 'Records Office', NULL, "
        "0);"
        "INSERT INTO dev_prog (dev_progid, title_dev, officeid, implement_period, exclucive_years, "
        "devs_progid,"
        "                      appropriation, dis_status, estimate_comp, bud_year) "
        " OVERRIDING SYSTEM VALUE VALUES "
        " (10, 'Road', 3, '3 Quarter', '2025-01-01', 10, 100, 'Partial', '2026-03-01', 2025),"
        " (11, 'Road', 3, '4 Quarter', '2025-01-01', 10, NULL, 'Partial', '2026-03-01', 2025),"
        " (12, 'Bridge', 3, '2 Quarter', '2025-01-01', 12, 50, 'Initial', NULL, 2025),"
        " (13, 'New clinic', 3, NULL, NULL, NULL, NULL, NULL, NULL, 2026),"
        " (14, 'Health post', 4, '3 Quarter', '2025-01-01', 14, 70, 'Initial', NULL, 2025),"
        " (15, 'Drainage', 3, '3 quarter', '2025-06-30', 15, 25.5, 'Partial', '2025-12-01', 2025),"
        " (16, 'Old road', 3, '3 Quarter', '2024-01-01', 16, 10, 'Partial', NULL, 2024);"
        "SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), 100);"));
    // The level-1 user who closes, under her own login.
    db.signInAs(1, QStringLiteral("boss"));
}

QString rowsOf(TDataCon& con)
{
    const DbResult r = con.exec(QStringLiteral(
        "SELECT string_agg(concat_ws('|', dev_progid, title_dev, officeid, implement_period, "
        "exclucive_years, "
        "appropriation, remark_status, devs_progid), E'\\n' ORDER BY dev_progid) AS rows FROM dev_prog"));
    return r.text(QStringLiteral("rows"));
}

// The proof as the report frame makes it: from the rows the report query shows.
QuarterClosing::Proof shownProof(TDataCon& con, const QuarterChoice& c)
{
    Report20Rules::setYearParam(QString::number(c.year));
    Report20Rules::setQuarterParam(c.quarter);
    Report20Rules::setOfficeParam(QString::number(c.officeid));
    Report20Rules::openReportQuery();
    return QuarterClosing::prove(con, c, DataCon->Dep20ReportQuery->result());
}

} // namespace

class TestQuarterClosing final : public QObject
{
    Q_OBJECT

private slots:
    void close_data()
    {
        QTest::addColumn<QString>("userOffice");
        QTest::addColumn<int>("outcome");
        QTest::newRow("level 1") << "1" << int(QuarterClosing::Outcome::Done);
        QTest::newRow("level 2") << "2" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("level 0") << "3" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("no level") << "5" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("no such office") << "99" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("no office") << "" << int(QuarterClosing::Outcome::NotAllowed);
    }
    void close()
    {
        QFETCH(QString, userOffice);
        QFETCH(int, outcome);
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        const QString expected = QuarterClosing::currentFingerprint(con, kQ3);
        QCOMPARE(int(QuarterClosing::close(con, kQ3, userOffice)), outcome);
        const auto state = QuarterClosing::closing(con, kQ3);
        const DbResult history = con.exec(
            QStringLiteral("SELECT changed_by, action, kind, officeid, row_year, row_quarter, "
                           "changes->>'fingerprint' AS print "
                           "FROM change_history WHERE table_name = 'quarter_closings' ORDER BY change_id"));
        if (outcome != int(QuarterClosing::Outcome::Done)) {
            QVERIFY(!state);
            QCOMPARE(history.rowCount(), 0);
            return;
        }
        QVERIFY(state);
        QCOMPARE(state->closedBy, QStringLiteral("boss"));
        QCOMPARE(state->fingerprint, expected);
        QCOMPARE(state->fingerprint.size(), 64);
        QVERIFY(state->closedAt.isValid());
        QCOMPARE(QuarterClosing::closedText(*state).left(18), QStringLiteral("Closed by boss on "));
        QCOMPARE(history.rowCount(), 1);
        QCOMPARE(history.text(QStringLiteral("changed_by")), QStringLiteral("boss"));
        QCOMPARE(history.text(QStringLiteral("action")), QStringLiteral("closed"));
        QCOMPARE(history.text(QStringLiteral("kind")), QStringLiteral("closing"));
        QCOMPARE(history.integer(QStringLiteral("officeid")), 3);
        QCOMPARE(history.integer(QStringLiteral("row_year")), 2025);
        QCOMPARE(history.text(QStringLiteral("row_quarter")), QStringLiteral("3 Quarter"));
        QCOMPARE(history.text(QStringLiteral("print")), expected);
        // Closed once only; other quarters and offices stay open.
        QCOMPARE(QuarterClosing::close(con, kQ3, userOffice), QuarterClosing::Outcome::AlreadyClosed);
        QVERIFY(!QuarterClosing::closing(con, {2025, QStringLiteral("2 Quarter"), 3}));
        QVERIFY(!QuarterClosing::closing(con, {2025, QStringLiteral("3 Quarter"), 4}));
        QCOMPARE(shownProof(con, kQ3), QuarterClosing::Proof::Matches);
        QCOMPARE(shownProof(con, {2025, QStringLiteral("3 Quarter"), 4}), QuarterClosing::Proof::Open);
    }

    // Which rows the fingerprint covers: the quarter's own, as the report
    // lists them; not the rows without a year, which every report lists.
    void fingerprintCovers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("counts");
        QTest::newRow("amount of a quarter row")
            << "UPDATE dev_prog SET appropriation = 100.01 WHERE dev_progid = 10" << true;
        QTest::newRow("row in other letter case")
            << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 15" << true;
        QTest::newRow("NULL made empty")
            << "UPDATE dev_prog SET remark_status = '' WHERE dev_progid = 10" << true;
        QTest::newRow("completion month")
            << "UPDATE dev_prog SET estimate_comp = '2026-04-01' WHERE dev_progid = 10" << true;
        QTest::newRow("row added")
            << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) VALUES "
               "(3, '3 Quarter', '2025-02-01')"
            << true;
        QTest::newRow("row deleted") << "DELETE FROM dev_prog WHERE dev_progid = 15" << true;
        QTest::newRow("row without a year")
            << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 13" << false;
        QTest::newRow("row without a year added")
            << "INSERT INTO dev_prog (officeid, title_dev) VALUES (3, 'Later')" << false;
        QTest::newRow("other quarter")
            << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 12" << false;
        QTest::newRow("other year") << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 16" << false;
        QTest::newRow("other office") << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 14" << false;
    }
    void fingerprintCovers()
    {
        QFETCH(QString, sql);
        QFETCH(bool, counts);
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        const QString before = QuarterClosing::currentFingerprint(con, kQ3);
        db.run(sql);
        QCOMPARE(QuarterClosing::currentFingerprint(con, kQ3) != before, counts);
    }

    // Any client, any statement: refused while the quarter is closed when it
    // touches its rows, allowed once it is reopened.
    void rawChanges_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::newRow("update a row") << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 10" << true;
        QTest::newRow("update a row, quarter in other case")
            << "UPDATE dev_prog SET appropriation = 1 WHERE dev_progid = 15" << true;
        QTest::newRow("delete a row") << "DELETE FROM dev_prog WHERE dev_progid = 10" << true;
        QTest::newRow("add a row") << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) "
                                      "VALUES (3, '3 Quarter', '2025-09-30')"
                                   << true;
        QTest::newRow("add a row, quarter in other case")
            << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) "
               "VALUES (3, '3 QUARTER', '2025-01-01')"
            << true;
        QTest::newRow("move a row in")
            << "UPDATE dev_prog SET implement_period = '3 Quarter' WHERE dev_progid = 12" << true;
        QTest::newRow("stamp a row into it")
            << "UPDATE dev_prog SET exclucive_years = '2025-01-01', implement_period = '3 Quarter' "
               "WHERE dev_progid = 13"
            << true;
        QTest::newRow("move a row out") << "UPDATE dev_prog SET officeid = 4 WHERE dev_progid = 10" << true;
        QTest::newRow("many rows, one closed")
            << "UPDATE dev_prog SET num_benef = '5' WHERE officeid = 3" << true;
        QTest::newRow("other quarter")
            << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 12" << false;
        QTest::newRow("other year") << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 16" << false;
        QTest::newRow("other office, delete") << "DELETE FROM dev_prog WHERE dev_progid = 14" << false;
        QTest::newRow("other office, add")
            << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) "
               "VALUES (4, '3 Quarter', '2025-01-01')"
            << false;
        QTest::newRow("other year, add")
            << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) "
               "VALUES (3, '3 Quarter', '2024-01-01')"
            << false;
        QTest::newRow("row without a year")
            << "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 13" << false;
        QTest::newRow("new program") << "INSERT INTO dev_prog (officeid, title_dev) VALUES (3, 'Later')"
                                     << false;
    }
    void rawChanges()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        DbFixture db;
        fill(db);
        QCOMPARE(QuarterClosing::close(*DataCon, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);

        // Another client, not this program.
        const auto other = db.connectAnother(QStringLiteral("psql"));
        const QString before = rowsOf(*other);
        bool threw = false;
        try {
            other->exec(sql);
        } catch (const DbError& e) {
            threw = true;
            QCOMPARE(e.sqlState(), QuarterLock::kClosedState);
            QCOMPARE(QuarterLock::closedText(e), kClosedText);
        }
        QCOMPARE(threw, refused);
        if (refused)
            QCOMPARE(rowsOf(*other), before);
        QCOMPARE(shownProof(*DataCon, kQ3), QuarterClosing::Proof::Matches);

        QCOMPARE(QuarterClosing::reopen(*DataCon, kQ3, QStringLiteral("1"),
                                        QStringLiteral("A figure was wrong")),
                 QuarterClosing::Outcome::Done);
        other->exec(sql); // throws if still refused
    }

    void truncateRefusedWhileClosed()
    {
        DbFixture db;
        fill(db);
        QCOMPARE(QuarterClosing::close(*DataCon, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        QVERIFY_THROWS_EXCEPTION(DbError, db.connectAnother()->exec(QStringLiteral("TRUNCATE dev_prog")));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.connectAnother()->exec(QStringLiteral("DELETE FROM quarter_closings")));
        QVERIFY_THROWS_EXCEPTION(DbError, db.connectAnother()->exec(QStringLiteral(
                                              "UPDATE quarter_closings SET fingerprint = 'x'")));
        QVERIFY(QuarterClosing::closing(*DataCon, kQ3));
    }

    void reopen_data()
    {
        QTest::addColumn<QString>("userOffice");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("outcome");
        QTest::newRow("level 1 with a reason")
            << "1"
            << "Row 3's amount was typed wrong" << int(QuarterClosing::Outcome::Done);
        QTest::newRow("level 2") << "2"
                                 << "A reason" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("level 0") << "3"
                                 << "A reason" << int(QuarterClosing::Outcome::NotAllowed);
        QTest::newRow("no reason") << "1"
                                   << "" << int(QuarterClosing::Outcome::NoReason);
        QTest::newRow("blank reason") << "1"
                                      << "  \n " << int(QuarterClosing::Outcome::NoReason);
    }
    void reopen()
    {
        QFETCH(QString, userOffice);
        QFETCH(QString, reason);
        QFETCH(int, outcome);
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        QCOMPARE(QuarterClosing::reopen(con, kQ3, QStringLiteral("1"), QStringLiteral("Nothing closed")),
                 QuarterClosing::Outcome::NotClosed);
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        const QString firstPrint = QuarterClosing::closing(con, kQ3)->fingerprint;
        // Reopened by another level-1 user, under his own login.
        const auto other = db.connectAs(db.addPerson(QStringLiteral("second.chief"), 1));
        QCOMPARE(int(QuarterClosing::reopen(*other, kQ3, userOffice, reason)), outcome);
        const DbResult reopenings = con.exec(QStringLiteral(
            "SELECT changed_by, note, row_quarter, row_year FROM change_history WHERE kind = 'reopening'"));
        if (outcome != int(QuarterClosing::Outcome::Done)) {
            QVERIFY(QuarterClosing::closing(con, kQ3));
            QCOMPARE(reopenings.rowCount(), 0);
            QVERIFY_THROWS_EXCEPTION(
                DbError,
                con.exec(QStringLiteral("UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 10")));
            return;
        }
        QVERIFY(!QuarterClosing::closing(con, kQ3));
        QCOMPARE(reopenings.rowCount(), 1);
        QCOMPARE(reopenings.text(QStringLiteral("changed_by")), QStringLiteral("second.chief"));
        QCOMPARE(reopenings.text(QStringLiteral("note")), reason);
        QCOMPARE(reopenings.text(QStringLiteral("row_quarter")), QStringLiteral("3 Quarter"));
        QCOMPARE(reopenings.integer(QStringLiteral("row_year")), 2025);
        const DbResult stored =
            con.exec(QStringLiteral("SELECT reopened_by, reopen_reason, reopened_at IS NOT NULL AS done "
                                    "FROM quarter_closings"));
        QCOMPARE(stored.text(QStringLiteral("reopened_by")), QStringLiteral("second.chief"));
        QCOMPARE(stored.text(QStringLiteral("reopen_reason")), reason);
        // The office's history window reads both, newest first.
        QStringList seen;
        for (const HistoryLine& l : ChangeHistory::forOffice(con, kQ3.officeid))
            seen << l.action + QStringLiteral(" | ") + l.changeText();
        QCOMPARE(seen.mid(0, 2), QStringList({QStringLiteral("reopened | 3 Quarter 2025 reopened: ") + reason,
                                              QStringLiteral("closed | 3 Quarter 2025 closed")}));

        // Open again: the correction goes in, and closing again takes a new fingerprint.
        con.exec(QStringLiteral("UPDATE dev_prog SET appropriation = 150 WHERE dev_progid = 10"));
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        const auto again = QuarterClosing::closing(con, kQ3);
        QVERIFY(again);
        QVERIFY(again->fingerprint != firstPrint);
        QCOMPARE(shownProof(con, kQ3), QuarterClosing::Proof::Matches);
        QCOMPARE(con.exec(QStringLiteral("SELECT count(*) AS n FROM change_history WHERE kind = 'closing'"))
                     .integer(QStringLiteral("n")),
                 2);
    }

    // The chain goes on from a row of the closed quarter: the status save of
    // its later, open row grows it, and the roll-over copies its first row.
    void chainGrowthFromClosedRows()
    {
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        db.run(QStringLiteral(
            "INSERT INTO dev_prog (dev_progid, title_dev, officeid, implement_period, exclucive_years, "
            "devs_progid, dis_status, bud_year) OVERRIDING SYSTEM VALUE VALUES "
            " (20, 'Canal', 3, '3 Quarter', '2025-01-01', 20, 'Partial', 2025),"
            " (21, 'Canal', 3, '4 Quarter', '2025-01-01', 20, 'Partial', 2025);"));
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        const QString years = StatusSave::monthList().years;

        StatusInput in;
        in.num_benef = QStringLiteral("40");
        in.year = QStringLiteral("2026");
        in.month = 3;
        in.status = QStringLiteral("Partial");
        in.mechanism = QStringLiteral("Contract");
        in.remarks = QStringLiteral("Going on");

        // Into the closed quarter: refused, nothing written.
        const QString before = rowsOf(con);
        in.quarter = QStringLiteral("3 Quarter");
        try {
            (void)StatusSave::save({QStringLiteral("2025"), QStringLiteral("11"), QStringLiteral("10"), years,
                                    QStringLiteral("2025-01-01"), QString()},
                                   in);
            QFAIL("a save into a closed quarter went through");
        } catch (const DbError& e) {
            QCOMPARE(QuarterLock::closedText(e), kClosedText);
        }
        QCOMPARE(rowsOf(con), before);

        // The latest row, in its open quarter: saved, and the chain grows.
        in.quarter = QStringLiteral("4 Quarter");
        QCOMPARE(StatusSave::save({QStringLiteral("2025"), QStringLiteral("11"), QStringLiteral("10"), years,
                                   QStringLiteral("2025-01-01"), QString()},
                                  in),
                 SaveOutcome::Saved);
        QCOMPARE(con.exec(QStringLiteral("SELECT count(*) AS n FROM dev_prog WHERE devs_progid = 10 AND "
                                         "exclucive_years IS NULL"))
                     .integer(QStringLiteral("n")),
                 1);

        // The roll-over copies chain 20's first row, which lies in the closed quarter.
        QVERIFY(ChainRules::rollOver(con) >= 1);
        const DbResult copied = con.exec(QStringLiteral(
            "SELECT title_dev FROM dev_prog WHERE devs_progid = 20 AND exclucive_years IS NULL"));
        QCOMPARE(copied.rowCount(), 1);
        QCOMPARE(copied.text(QStringLiteral("title_dev")), QStringLiteral("Canal"));
        QCOMPARE(shownProof(con, kQ3), QuarterClosing::Proof::Matches);
    }

    // A change made around the program (its triggers switched off) is told.
    void mismatchReported_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("amount") << "UPDATE dev_prog SET appropriation = 101 WHERE dev_progid = 10";
        QTest::newRow("remark NULL to empty")
            << "UPDATE dev_prog SET remark_status = '' WHERE dev_progid = 10";
        QTest::newRow("row deleted") << "DELETE FROM dev_prog WHERE dev_progid = 15";
        QTest::newRow("row added")
            << "INSERT INTO dev_prog (officeid, implement_period, exclucive_years) VALUES "
               "(3, '3 Quarter', '2025-01-01')";
    }
    void mismatchReported()
    {
        QFETCH(QString, sql);
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        db.run(QStringLiteral("ALTER TABLE dev_prog DISABLE TRIGGER USER;") + sql +
               QStringLiteral(";ALTER TABLE dev_prog ENABLE TRIGGER USER;"));
        QCOMPARE(shownProof(con, kQ3), QuarterClosing::Proof::Differs);
        std::optional<QuarterClosingState> state;
        QuarterClosing::prove(con, kQ3, DataCon->Dep20ReportQuery->result(), &state);
        QVERIFY(state);
        QVERIFY(
            QuarterClosing::differsText(kQ3, *state).contains(QStringLiteral("not those that were closed")));
    }

    // Closing seals what the user was shown, not rows changed meanwhile.
    void closeRefusesAChangedReport()
    {
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        const QString shown = QuarterClosing::currentFingerprint(con, kQ3);
        db.connectAnother()->exec(
            QStringLiteral("UPDATE dev_prog SET appropriation = 99 WHERE dev_progid = 10"));
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1"), shown),
                 QuarterClosing::Outcome::ReportChanged);
        QVERIFY(!QuarterClosing::closing(con, kQ3));
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1"),
                                       QuarterClosing::currentFingerprint(con, kQ3)),
                 QuarterClosing::Outcome::Done);
    }

    // The refusal as the windows and the command line show it: the sentence
    // alone, whatever language the server writes its severity in.
    void refusalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        const QString tail = QStringLiteral("\nHINT:  A user of control level 1 can reopen the quarter.\n"
                                            "CONTEXT:  PL/pgSQL function quorvel_dev_prog_closed_quarters()");
        QTest::newRow("English") << "ERROR:  " + kClosedText + tail << "QV001" << kClosedText;
        QTest::newRow("German") << "FEHLER:  " + kClosedText + tail << "QV001" << kClosedText;
        QTest::newRow("other error") << "ERROR:  duplicate key"
                                     << "23505"
                                     << "This record exists already.";
    }
    void refusalText()
    {
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        const DbError e(text, state);
        QCOMPARE(QuarterLock::isClosedError(e), state == QLatin1String("QV001"));
        QCOMPARE(explainDbError(e, nullptr).text, shown);
        QCOMPARE(explainDbError(e, nullptr).details, text);
    }

    // A change another client has written but not yet committed when the
    // quarter is closed: the closing waits for it and then sees it, so it
    // never seals rows that change under it.
    void closeWaitsForWriters()
    {
        DbFixture db;
        fill(db);
        TDataCon& con = *DataCon;
        const QString shown = QuarterClosing::currentFingerprint(con, kQ3);
        const auto writer = db.connectAnother(QStringLiteral("psql"));
        writer->execScript(
            QStringLiteral("BEGIN; UPDATE dev_prog SET appropriation = 5 WHERE dev_progid = 10"));
        QFuture<QuarterClosing::Outcome> closing =
            QtConcurrent::run([&] { return QuarterClosing::close(con, kQ3, QStringLiteral("1"), shown); });
        QTest::qWait(400);
        QVERIFY(!closing.isFinished()); // waiting for the writer
        writer->execScript(QStringLiteral("COMMIT"));
        QCOMPARE(closing.result(), QuarterClosing::Outcome::ReportChanged);
        QVERIFY(!QuarterClosing::closing(con, kQ3));

        // And a writer that comes second waits for the closing, then is refused.
        writer->execScript(QStringLiteral("BEGIN; SELECT 1 FROM dev_prog LIMIT 1"));
        QCOMPARE(QuarterClosing::close(con, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        QVERIFY_THROWS_EXCEPTION(
            DbError, writer->execScript(
                         QStringLiteral("UPDATE dev_prog SET appropriation = 6 WHERE dev_progid = 10")));
        writer->execScript(QStringLiteral("ROLLBACK"));
        QCOMPARE(shownProof(con, kQ3), QuarterClosing::Proof::Matches);
    }

    void schemaRunsAgain()
    {
        DbFixture db;
        fill(db);
        QCOMPARE(QuarterClosing::close(*DataCon, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        db.run(readFile(sourceDir() + QStringLiteral("/src/data/schema.sql")));
        QVERIFY(QuarterClosing::closing(*DataCon, kQ3));
        // Each lock trigger once: three on dev_prog's writes, its TRUNCATE, and
        // the closings' guard, TRUNCATE guard and history.
        QCOMPARE(db.data()
                     ->exec(QStringLiteral(
                         "SELECT count(*) AS n FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                         "WHERE NOT t.tgisinternal AND p.proname IN "
                         "('quorvel_dev_prog_closed_quarters', 'quorvel_dev_prog_no_truncate', "
                         "'quorvel_quarter_closings_guard', 'quorvel_quarter_closings_history')"))
                     .integer(QStringLiteral("n")),
                 7);
        QVERIFY_THROWS_EXCEPTION(DbError, db.data()->exec(QStringLiteral(
                                              "UPDATE dev_prog SET title_dev = 'X' WHERE dev_progid = 10")));
    }
};

QTEST_MAIN(TestQuarterClosing)
#include "tst_quarter_closing.moc"
