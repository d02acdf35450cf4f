#include "DashboardData.h"

#include "DataConn.h"
#include "Report20Rules.h"
#include "StatusColours.h"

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

// The rows of a year and quarter are chosen as the report chooses them:
// the year of exclucive_years and the quarter text without regard to case.
const QString DashboardFigures::kOfficeSql = QStringLiteral(
    "SELECT o.officeid, o.off_name, coalesce(sum(d.appropriation), 0) AS appropriation, "
    "coalesce(sum(d.obligation), 0) AS obligation, coalesce(sum(d.disbursement), 0) AS disbursement "
    "FROM offices o LEFT JOIN dev_prog d ON d.officeid = o.officeid "
    "AND EXTRACT(year FROM d.exclucive_years) = :year AND d.implement_period ILIKE :quarter "
    "WHERE o.implementor_off = 1 GROUP BY o.officeid, o.off_name ORDER BY o.off_name, o.officeid");

// A program is one chain; a row not yet in a chain stands for itself.
const QString DashboardFigures::kStatusSql = QStringLiteral(
    "SELECT dis_status, count(DISTINCT coalesce(devs_progid, dev_progid)) AS programs FROM dev_prog "
    "WHERE EXTRACT(year FROM exclucive_years) = :year AND implement_period ILIKE :quarter "
    "GROUP BY dis_status");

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
                             offices.text(r, QStringLiteral("off_name")), money(offices, r)});
    const DbResult& statuses = results.at(1);
    for (int r = 0; r < statuses.rowCount(); ++r) {
        const int i = int(colouredStatuses().indexOf(statuses.text(r, QStringLiteral("dis_status"))));
        if (i >= 0)
            f.statusCounts[size_t(i)] = int(statuses.integer(r, QStringLiteral("programs")));
    }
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
