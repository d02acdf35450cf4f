#include "DashboardData.h"

#include "DataConn.h"
#include "Report20Rules.h"
#include "StatusColours.h"

#include <algorithm>

namespace quorvel {

namespace {

double rate(double part, double whole)
{
    return whole > 0 ? part * 100.0 / whole : -1.0;
}

} // namespace

double MoneyFigures::obligationRate() const
{
    return rate(obligation, appropriation);
}

double MoneyFigures::disbursementRate() const
{
    return rate(disbursement, appropriation);
}

int DashboardFigures::rowsOf(const QString& status) const
{
    for (const StatusCount& s : statuses)
        if (s.status == status)
            return s.rows;
    return 0;
}

int DashboardFigures::totalRows() const
{
    int total = 0;
    for (const StatusCount& s : statuses)
        total += s.rows;
    return total;
}

const QStringList& DashboardFigures::shownStatuses()
{
    static const QStringList statuses = colouredStatuses() + QStringList{QStringLiteral("Reverted")};
    return statuses;
}

// The rows of a year and quarter are chosen as the report chooses them:
// the year of exclucive_years and the quarter text without regard to case.
const QString DashboardFigures::kOfficeSql = QStringLiteral(
    "SELECT o.officeid, o.off_name, o.off_short, coalesce(sum(d.appropriation), 0) AS appropriation, "
    "coalesce(sum(d.obligation), 0) AS obligation, coalesce(sum(d.disbursement), 0) AS disbursement "
    "FROM offices o LEFT JOIN dev_prog d ON d.officeid = o.officeid "
    "AND EXTRACT(year FROM d.exclucive_years) = :year AND d.implement_period ILIKE :quarter "
    "WHERE o.implementor_off = 1 GROUP BY o.officeid, o.off_name, o.off_short ORDER BY o.off_name, "
    "o.officeid");

// Every row behind the office bars, by its status text as stored (the list
// colours only exact texts, so "completed" is a status of its own here).
const QString DashboardFigures::kStatusSql =
    QStringLiteral("SELECT coalesce(d.dis_status, '') AS dis_status, count(*) AS programs "
                   "FROM dev_prog d JOIN offices o ON o.officeid = d.officeid AND o.implementor_off = 1 "
                   "WHERE EXTRACT(year FROM d.exclucive_years) = :year AND d.implement_period ILIKE :quarter "
                   "GROUP BY coalesce(d.dis_status, '') ORDER BY 1");

const QString DashboardFigures::kTrendSql = QStringLiteral(
    "SELECT lower(implement_period) AS quarter, coalesce(sum(appropriation), 0) AS appropriation, "
    "coalesce(sum(obligation), 0) AS obligation, coalesce(sum(disbursement), 0) AS disbursement "
    "FROM dev_prog WHERE EXTRACT(year FROM exclucive_years) = :year GROUP BY lower(implement_period)");

DashboardFigures DashboardFigures::load(TDataCon& con, int year, const QString& quarter)
{
    const QVariantMap params = {{QStringLiteral("year"), year}, {QStringLiteral("quarter"), quarter}};
    const std::vector<DbResult> results = con.execPipeline(
        {{kOfficeSql, params}, {kStatusSql, params}, {kTrendSql, {{QStringLiteral("year"), year}}}});
    DashboardFigures f;
    const auto money = [](const DbResult& r, int row) {
        return MoneyFigures{r.dbl(row, QStringLiteral("appropriation")),
                            r.dbl(row, QStringLiteral("obligation")),
                            r.dbl(row, QStringLiteral("disbursement"))};
    };
    const DbResult& offices = results.at(0);
    for (int r = 0; r < offices.rowCount(); ++r)
        f.offices.push_back({offices.text(r, QStringLiteral("officeid")),
                             offices.text(r, QStringLiteral("off_name")),
                             offices.text(r, QStringLiteral("off_short")).trimmed(), money(offices, r)});

    // The usual statuses always (a zero is a figure too), the rest as found.
    for (const QString& s : shownStatuses())
        f.statuses.push_back({s, 0});
    std::vector<StatusCount> others;
    int without = 0;
    const DbResult& statuses = results.at(1);
    for (int r = 0; r < statuses.rowCount(); ++r) {
        const QString status = statuses.text(r, QStringLiteral("dis_status"));
        const int rows = int(statuses.integer(r, QStringLiteral("programs")));
        const int known = int(shownStatuses().indexOf(status));
        if (status.isEmpty())
            without = rows;
        else if (known >= 0)
            f.statuses[size_t(known)].rows = rows;
        else
            others.push_back({status, rows});
    }
    f.statuses.insert(f.statuses.end(), others.begin(), others.end());
    f.statuses.push_back({QString(), without});

    const DbResult& trend = results.at(2);
    const QStringList& names = Report20Rules::quarters();
    for (int r = 0; r < trend.rowCount(); ++r) {
        for (int q = 0; q < names.size(); ++q)
            if (trend.text(r, QStringLiteral("quarter")) == names.at(q).toLower())
                f.quarters[size_t(q)] = money(trend, r);
    }
    return f;
}

} // namespace quorvel
