// The data module against a real server: statements, results, named
// parameters, transactions and the connection-lost rule.
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "IniFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

// Every slot builds its own DbFixture and takes TDataCon from it, and the counts of 0 compared
// below rely on the offices table starting empty each time.
class TestDataCon final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives input SQL, the text expected with $n placeholders, and the distinct names in
    // first-seen order. ":value" and ":Value" share $1, so names match without regard to case.
    // ":value1" is a separate name and gets $2.
    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << "a = :value"
                             << "a = $1" << QStringList{"value"};
        QTest::newRow("repeated and cast")
            << "x = :value::date or y = :Value and z = :value1"
            << "x = $1::date or y = $1 and z = $2" << QStringList{"value", "value1"};
        // Colon names inside a single-quoted literal or a double-quoted identifier stay as they
        // are, so only the bare ":officeid" becomes $1.
        QTest::newRow("literal and identifier untouched")
            << "':no' || \":nope\" || :officeid"
            << "':no' || \":nope\" || $1" << QStringList{"officeid"};
        // "::" after ")" is a cast, not a parameter, so the text comes back unchanged and no names
        // are collected.
        QTest::newRow("plain cast") << "now()::date"
                                    << "now()::date" << QStringList{};
    }
    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, bound);
        QFETCH(QStringList, names);
        QStringList got;
        // bindNamedParameters returns the rewritten SQL and fills the list through the pointer, so
        // one call checks both outputs.
        QCOMPARE(bindNamedParameters(sql, &got), bound);
        QCOMPARE(got, names);
    }

    void quoting()
    {
        // QuotedStr doubles each single quote and adds the outer quotes. A null QString still
        // gives the two-quote empty literal.
        QCOMPARE(QuotedStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
        QCOMPARE(QuotedStr(QString()), QStringLiteral("''"));
    }

    // The value with a quote, a dash and "Ñ" goes in and back out through positional parameters,
    // so it must survive unchanged in both directions.
    void statementsAndResults()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        d.exec(
            QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) VALUES ($1, $2, $3)"),
            {QStringLiteral("O'Brien Office – Ñ"), 1, 0});
        const DbResult r =
            d.exec(QStringLiteral("SELECT officeid, off_name, oper_res, off_short FROM offices "
                                  "WHERE off_name = $1"),
                   {QStringLiteral("O'Brien Office – Ñ")});
        QCOMPARE(r.rowCount(), 1);
        // Field lookup ignores case: "OFF_NAME" finds off_name.
        QCOMPARE(r.text(QStringLiteral("OFF_NAME")), QStringLiteral("O'Brien Office – Ñ"));
        QCOMPARE(r.integer(QStringLiteral("oper_res")), qint64(1));
        // A NULL reads as empty text and as 0 through integer(), so only isNull tells NULL apart
        // from '' or 0.
        QVERIFY(r.isNull(QStringLiteral("off_short")));
        QCOMPARE(r.text(QStringLiteral("off_short")), QString());
        QCOMPARE(r.integer(QStringLiteral("off_short")), qint64(0));
        // An unknown field name throws DbError. A known field on an empty result does not throw,
        // as shown further down.
        QVERIFY_THROWS_EXCEPTION(DbError, r.text(QStringLiteral("no_such_field")));

        // A value that looks like SQL stays a value.
        const QString evil = QStringLiteral("x'; DROP TABLE offices; --");
        // evil is bound as $1, so ILIKE compares it as plain text: 0 rows match and the table is
        // still there.
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices WHERE off_name ILIKE $1"), {evil})
                     .integer(QStringLiteral("n")),
                 qint64(0));

        // Empty result reads as empty text and 0.
        const DbResult none = d.exec(QStringLiteral("SELECT off_name FROM offices WHERE officeid = -1"));
        // With zero rows, text() and integer() give empty text and 0 instead of throwing.
        QCOMPARE(none.rowCount(), 0);
        QCOMPARE(none.text(QStringLiteral("off_name")), QString());
        QCOMPARE(none.integer(QStringLiteral("off_name")), qint64(0));

        // The server's own text reaches the caller.
        try {
            // 201 characters exceed a column that the server reports as character varying(200).
            // The DbError must carry the server's wording.
            d.exec(QStringLiteral("INSERT INTO dev_prog (remark_status) VALUES ($1)"),
                   {QString(201, QLatin1Char('r'))});
            QFAIL("expected an error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QLatin1String("character varying(200)")), qPrintable(e.text()));
        }
    }

    void fixedDatasets()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        // 'eng%' must match 'Engineering' and not 'Budget', so the dataset's filter ignores case.
        d.exec(QStringLiteral("INSERT INTO offices (off_name, implementor_off) VALUES ('Engineering', 1), "
                              "('Budget', 0)"));
        d.exec(QStringLiteral("INSERT INTO dev_prog (bud_year, title_dev, appropriation, estimate_comp) "
                              "VALUES (2024, 'Road', 1234.5, '2025-3-01')"));
        // setParam must come before open(). open() returns the rows, and model() holds the same
        // single row with 11 columns.
        d.Office_list->setParam(QStringLiteral("value"), QStringLiteral("eng%"));
        QCOMPARE(d.Office_list->open().rowCount(), 1);
        QCOMPARE(d.Office_list->model()->rowCount(), 1);
        QCOMPARE(d.Office_list->model()->columnCount(), 11);

        // The program list keeps its fixed fields whatever the statement selects.
        d.Transactions->setSql(QStringLiteral("SELECT dev_progid, title_dev FROM dev_prog"));
        d.Transactions->open();
        QueryModel* m = d.Transactions->model();
        QCOMPARE(m->columnCount(), 16);
        QCOMPARE(m->fieldName(3), QStringLiteral("title_dev"));
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("Road"));
        QVERIFY(!m->data(m->index(0, 7)).isValid()); // appropriation not selected
        // m was taken before the statement changed and is read after reopening, so the model
        // object stays the same across setSql and open. The text '2025-3-01' comes back at column
        // 11 as midnight of that day.
        d.Transactions->setSql(TDataCon::kTransactionsSql);
        d.Transactions->open();
        QCOMPARE(m->data(m->index(0, 7)).toDouble(), 1234.5);
        QCOMPARE(m->data(m->index(0, 11)).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));

        // The report query with unset parameters lists nothing.
        QCOMPARE(d.Dep20ReportQuery->open().rowCount(), 0);
    }

    // The second insert fails on '20x4' for bud_year. DbError leaves transaction() and the first
    // insert is rolled back, so the count stays 0. A lambda that returns normally commits, as the
    // later count of 1 shows.
    void transactionRollsBack()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        QVERIFY_THROWS_EXCEPTION(DbError, d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('kept?')"));
            d.exec(QStringLiteral("INSERT INTO dev_prog (bud_year) VALUES ('20x4')"));
        }));
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
                 qint64(0));
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('kept')")); });
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
                 qint64(1));
    }

    // The first lost session is bridged: the next exec reconnects and runs again, RetryCount
    // becomes 1 and terminateRequested stays quiet. The second loss throws ConnectionLostError and
    // emits the signal.
    void connectionLostOnceIsBridgedTwiceEndsTheRun()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        QSignalSpy ended(&d, &TDataCon::terminateRequested);
        auto other = db.connectAnother(QStringLiteral("test-killer"));
        // A second session ends d's server process by its pid. d notices only at its next exec.
        const auto kill = [&] {
            other->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {d.backendPid()});
        };

        kill();
        const DbResult r = d.exec(QStringLiteral("SELECT 41 + 1 AS answer"));
        QCOMPARE(r.integer(QStringLiteral("answer")), qint64(42));
        QCOMPARE(d.RetryCount, 1);
        QCOMPARE(ended.count(), 0);
        // The new session still avoids sorts, and without the JIT.
        QCOMPARE(d.exec(QStringLiteral("SHOW enable_sort")).text(QStringLiteral("enable_sort")),
                 QStringLiteral("off"));
        // The reconnected session must set enable_sort and jit again, just as the first connect
        // did.
        QCOMPARE(d.exec(QStringLiteral("SHOW jit")).text(QStringLiteral("jit")), QStringLiteral("off"));

        kill();
        QVERIFY_THROWS_EXCEPTION(ConnectionLostError, d.exec(QStringLiteral("SELECT 1")));
        // QTRY_COMPARE lets the event loop run until the count reaches 1, so the signal may arrive
        // after the throw.
        QTRY_COMPARE(ended.count(), 1);
    }

    // On the first run the backend is killed before the insert. transaction() then runs the whole
    // lambda again on a new session, so runs reaches 2. Only one row exists, so the lost attempt
    // left nothing behind.
    void connectionLostInsideTransactionRerunsIt()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        auto other = db.connectAnother(QStringLiteral("test-killer"));
        int runs = 0;
        d.transaction([&] {
            if (runs++ == 0)
                other->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {d.backendPid()});
            d.exec(QStringLiteral("INSERT INTO offices (off_name) VALUES ('once')"));
        });
        QCOMPARE(runs, 2);
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
                 qint64(1));
    }

    // The fixture writes the connection entries, and upControl/version is added to be read into
    // currentversion. database_com must equal the last index of components().
    void connectFromSettings()
    {
        DbFixture db;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        db.writeIni(ini);
        WriteIniStr(QStringLiteral("upControl"), QStringLiteral("version"), QStringLiteral("1.0.3"), ini);
        TDataCon d;
        d.connectFromSettings(ini);
        QVERIFY(d.isConnected());
        QCOMPARE(d.currentversion, QStringLiteral("1.0.3"));
        QCOMPARE(d.db_name, db.name());
        QCOMPARE(d.database_com, int(d.components().size()) - 1);
        const DbResult me =
            d.exec(QStringLiteral("SELECT application_name, client_port FROM pg_stat_activity "
                                  "WHERE pid = pg_backend_pid()"));
        // The session must report application_name KOBRAN to the server.
        QCOMPARE(me.text(QStringLiteral("application_name")), QStringLiteral("KOBRAN"));
        QVERIFY(me.integer(QStringLiteral("client_port")) > 0); // over TCP
        QCOMPARE(d.exec(QStringLiteral("SHOW enable_sort")).text(QStringLiteral("enable_sort")),
                 QStringLiteral("off"));
        // Sorting off makes the JIT compile every plan that still sorts.
        QCOMPARE(d.exec(QStringLiteral("SHOW jit")).text(QStringLiteral("jit")), QStringLiteral("off"));
    }

    // The same TDataCon meets three failures. A missing file and a bad Sql_config "2" entry each
    // throw ConversionError. A wrong password throws DbError from the server and leaves d
    // disconnected.
    void connectFromSettingsFailures()
    {
        DbFixture db;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        TDataCon d;
        QVERIFY_THROWS_EXCEPTION(ConversionError, d.connectFromSettings(ini)); // no file
        db.writeIni(ini);
        WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("2"), QStringLiteral("x1"), ini);
        QVERIFY_THROWS_EXCEPTION(ConversionError, d.connectFromSettings(ini)); // bad seed
        db.writeIni(ini, QStringLiteral("wrong password"));
        QVERIFY_THROWS_EXCEPTION(DbError, d.connectFromSettings(ini));
        QVERIFY(!d.isConnected());
    }

    // Each message says which file and which entry is wrong.
    void settingsMessagesNameFileAndKey_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "folder"
                                << "cannot be read";
        QTest::newRow("unreadable file") << "unreadable"
                                         << "cannot be read";
        QTest::newRow("port not a number") << "Port=abc"
                                           << "no valid entry Port";
        QTest::newRow("port out of range") << "Port=70000"
                                           << "no valid entry Port";
        QTest::newRow("port negative") << "Port=-1"
                                       << "no valid entry Port";
    }
    // "folder" puts a directory where the ini should be. "unreadable" leaves only owner write
    // permission, which root would bypass, so that row is skipped for root. Port rows write
    // fault.mid(5), the text after "Port=".
    void settingsMessagesNameFileAndKey()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        DbFixture db;
        QTemporaryDir dir;
        QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        if (fault == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("System_Control.ini")));
        } else {
            db.writeIni(ini);
            if (fault.startsWith(QLatin1String("Port=")))
                WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("Port"), fault.mid(5), ini);
            else if (::geteuid() == 0)
                QSKIP("root reads every file");
            else
                QFile::setPermissions(ini, QFileDevice::WriteOwner);
        }
        TDataCon d;
        try {
            d.connectFromSettings(ini);
            QFAIL("connected");
        } catch (const ConversionError& e) {
            // The message must contain both the expected phrase and the ini path.
            QVERIFY2(e.text().contains(expected) && e.text().contains(ini), qPrintable(e.text()));
        }
    }

    // keepRows false drops the rows of statements 0 and 2 as they arrive, but their column names
    // are still known.
    void pipelineResultsInOrder_data()
    {
        QTest::addColumn<bool>("keepRows");
        QTest::addColumn<int>("rowsKept");
        QTest::newRow("rows kept") << true << 3;
        QTest::newRow("rows dropped as they arrive") << false << 0;
    }
    // Each statement carries its named values and a keep flag. The callback gets each index as its
    // result arrives, and "Value" binds :value. The third statement, given no value for :value,
    // returns no rows.
    void pipelineResultsInOrder()
    {
        QFETCH(bool, keepRows);
        QFETCH(int, rowsKept);
        DbFixture db;
        TDataCon& d = *db.data();
        db.run(QStringLiteral("INSERT INTO offices (off_name) VALUES ('a'), ('b'), ('O''Brien')"));
        std::vector<int> seen;
        const auto results = d.execPipeline(
            {{QStringLiteral("SELECT off_name FROM offices WHERE off_name ilike :value"),
              {{QStringLiteral("Value"), QStringLiteral("%")}},
              keepRows},
             {QStringLiteral("SELECT :value::int + 1 AS n"), {{QStringLiteral("value"), 41}}, true},
             {QStringLiteral("SELECT end_userid FROM end_user WHERE end_userid = :value LIMIT 1"),
              {},
              keepRows}},
            [&](int i) { seen.push_back(i); });
        QCOMPARE(seen, (std::vector<int>{0, 1, 2}));
        QCOMPARE(int(results.size()), 3);
        QCOMPARE(results[0].rowCount(), rowsKept);
        QCOMPARE(results[0].columnIndex(QStringLiteral("off_name")), 0);
        QCOMPARE(results[1].integer(QStringLiteral("n")), qint64(42));
        QCOMPARE(results[2].rowCount(), 0);
        QCOMPARE(results[2].columnIndex(QStringLiteral("end_userid")), 0);
        // The connection is back to single statements.
        QCOMPARE(d.exec(QStringLiteral("SELECT 7 AS n")).integer(QStringLiteral("n")), qint64(7));
    }

    // The second statement fails and its DbError names the table. The insert after it never runs,
    // so the count is 0. The session stays usable with jit still off.
    void pipelineStopsAtTheFirstError()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        try {
            d.execPipeline({{QStringLiteral("SELECT 1 AS n"), {}, true},
                            {QStringLiteral("SELECT update_ver FROM no_such_table"), {}, true},
                            {QStringLiteral("INSERT INTO offices (off_name) VALUES ('never')"), {}, true}});
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QLatin1String("no_such_table")), qPrintable(e.text()));
        }
        // What followed the failing statement did not run; the session goes on.
        QCOMPARE(d.exec(QStringLiteral("SELECT count(*) AS n FROM offices")).integer(QStringLiteral("n")),
                 qint64(0));
        QCOMPARE(d.exec(QStringLiteral("SHOW jit")).text(QStringLiteral("jit")), QStringLiteral("off"));
    }

    // The session dies before the pipeline starts. The whole pipeline runs again on a new session,
    // with RetryCount at 1 and enable_sort off there.
    void pipelineBridgesTheFirstLostConnection()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        auto other = db.connectAnother(QStringLiteral("test-killer"));
        other->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {d.backendPid()});
        const auto results = d.execPipeline(
            {{QStringLiteral("SELECT 1 AS n"), {}, true}, {QStringLiteral("SHOW enable_sort"), {}, true}});
        QCOMPARE(results[0].integer(QStringLiteral("n")), qint64(1));
        QCOMPARE(results[1].text(QStringLiteral("enable_sort")), QStringLiteral("off"));
        QCOMPARE(d.RetryCount, 1);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestDataCon)
#include "tst_datacon.moc"
