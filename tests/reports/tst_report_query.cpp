// The report's row selection, year and office lists and office lookup
// against a real server.
#include "DataConn.h"
#include "DbFixture.h"
#include "Report20Rules.h"
#include "ReportDocument.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Two implementing offices and one that is not; rows across years, quarters
// and offices, and rows without a year for both implementing offices.
void fill(const DbFixture& db)
{
    // Offices 1 and 2 implement and office 3 does not. The doubled quotes in the SQL literal give
    // the name O'Brien's Office. Rows 14 and 15 have no year and an empty quarter. Row 9 uses a
    // lower-case quarter and a mid-year date. The expected lists in the cases below follow
    // ascending dev_progid, e.g. 9, 10, 14 for office 1.
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Engineering Office', 0, 1), (2, 'O''Brien''s Office', 0, 1), (3, 'City Budget Office', "
        "2, 0);"
        "INSERT INTO dev_prog (dev_progid, title_dev, officeid, implement_period, exclucive_years, "
        "appropriation, "
        "                      estimate_comp) OVERRIDING SYSTEM VALUE VALUES "
        " (10, 'A 2024 Q3', 1, '3 Quarter', '2024-01-01', 1234567.5, '2025-03-15'),"
        " (11, 'A 2024 Q1', 1, '1 Quarter', '2024-01-01', NULL, NULL),"
        " (12, 'A 2023 Q3', 1, '3 Quarter', '2023-01-01', NULL, NULL),"
        " (13, 'B 2024 Q3', 2, '3 Quarter', '2024-01-01', NULL, NULL),"
        " (14, 'A no year', 1, '', NULL, NULL, NULL),"
        " (15, 'B no year', 2, '', NULL, NULL, NULL),"
        " (9,  'A 2024 q3 lower case', 1, '3 quarter', '2024-06-30', -25, NULL);"));
}

// The title_dev value of every row of the current query result, in result order.
QStringList titles()
{
    // A reference into the shared query object, read after each openReportQuery.
    const DbResult& r = DataCon->Dep20ReportQuery->result();
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, QStringLiteral("title_dev"));
    return out;
}

} // namespace

class TestReportQuery final : public QObject
{
    Q_OBJECT

private slots:
    // The office is given by name, in any case, and resolved by officeIdFor. Every case expects
    // that office's undated rows and never another office's.
    void selection_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("office A, 2024, 3rd quarter, any case")
            << "2024"
            << "3 Quarter"
            << "city engineering office" << QStringList{"A 2024 q3 lower case", "A 2024 Q3", "A no year"};
        // Office 2 gets its own 2024 third-quarter row and its undated row; office 1's undated row
        // stays out.
        QTest::newRow("office B: only its own rows without a year")
            << "2024"
            << "3 Quarter"
            << "O'Brien's Office" << QStringList{"B 2024 Q3", "B no year"};
        QTest::newRow("other year") << "2023"
                                    << "3 Quarter"
                                    << "City Engineering Office" << QStringList{"A 2023 Q3", "A no year"};
        // No row is dated for the fourth quarter, so only the office's undated row remains.
        QTest::newRow("quarter without rows") << "2024"
                                              << "4 Quarter"
                                              << "O'Brien's Office" << QStringList{"B no year"};
    }
    void selection()
    {
        QFETCH(QString, year);
        QFETCH(QString, quarter);
        QFETCH(QString, office);
        QFETCH(QStringList, rows);
        DbFixture db;
        fill(db);
        // The first case passes the name in lower case, so the lookup is expected to ignore case.
        const auto officeid = Report20Rules::officeIdFor(office);
        QVERIFY(officeid.has_value());
        Report20Rules::setYearParam(year);
        Report20Rules::setQuarterParam(quarter);
        Report20Rules::setOfficeParam(*officeid);
        Report20Rules::openReportQuery();
        QCOMPARE(titles(), rows);
    }

    void unsetYearAndQuarterListOnlyTheOfficesRowsWithoutAYear()
    {
        DbFixture db;
        fill(db);
        Report20Rules::setOfficeParam(QStringLiteral("1"));
        // With only the office set, just that office's undated row is expected, not its dated
        // ones.
        Report20Rules::openReportQuery();
        QCOMPARE(titles(), QStringList{"A no year"});
    }

    void rowsReachTheReportAsText()
    {
        DbFixture db;
        fill(db);
        Report20Rules::setYearParam(QStringLiteral("2024"));
        Report20Rules::setQuarterParam(QStringLiteral("3 Quarter"));
        Report20Rules::setOfficeParam(QStringLiteral("1"));
        Report20Rules::openReportQuery();
        // reportRows turns the result into text values; columns are located by name through
        // reportFields() instead of fixed positions.
        const std::vector<ReportRow> rows = reportRows(DataCon->Dep20ReportQuery->result());
        QCOMPARE(int(rows.size()), 3);
        const int appropriation = int(reportFields().indexOf(QStringLiteral("appropriation")));
        const int estimate = int(reportFields().indexOf(QStringLiteral("estimate_comp")));
        const int remark = int(reportFields().indexOf(QStringLiteral("remark_status")));
        // Rows come in the order 9, 10, 14. Row 9's -25 is written "-25.00" and row 10's 1234567.5
        // becomes "1234567.50": two decimals and no grouping.
        QCOMPARE(rows[0].values[size_t(appropriation)], QStringLiteral("-25.00"));
        QCOMPARE(rows[1].values[size_t(appropriation)], QStringLiteral("1234567.50"));
        // The completion date 2025-03-15 is written as month and year only.
        QCOMPARE(rows[1].values[size_t(estimate)], QStringLiteral("March 2025"));
        // A NULL column stays a null QString, not merely an empty one.
        QVERIFY(rows[1].values[size_t(remark)].isNull());
        QVERIFY(rows[2].values[size_t(appropriation)].isNull());
    }

    void listsAndOfficeLookup()
    {
        DbFixture db;
        fill(db);
        // Years are listed distinct and newest first, with NULL years left out. Only offices with
        // implementor_off 1 are listed, so City Budget Office is absent.
        QCOMPARE(Report20Rules::years(), (QStringList{"2024", "2023"}));
        QCOMPARE(Report20Rules::implementingOffices(),
                 (QStringList{"City Engineering Office", "O'Brien's Office"}));
        // The lookup ignores case across apostrophes; a name with no office gives an empty
        // optional.
        QCOMPARE(Report20Rules::officeIdFor(QStringLiteral("o'brien's office")).value_or(QString()),
                 QStringLiteral("2"));
        QVERIFY(!Report20Rules::officeIdFor(QStringLiteral("Nobody's Office")).has_value());
    }
};

QTEST_MAIN(TestReportQuery)
#include "tst_report_query.moc"
