#pragma once

#include <QString>
#include <array>
#include <vector>

namespace quorvel {

class TDataCon;

struct MoneyFigures
{
    double appropriation = 0;
    double obligation = 0;
    double disbursement = 0;

    // Obligation and disbursement as percentages of the appropriation; a
    // negative value when there is no appropriation to measure against.
    double obligationRate() const;
    double disbursementRate() const;
};

struct OfficeFigures
{
    QString officeid;
    QString name;
    MoneyFigures money;
};

// The fund-utilisation dashboard's figures for a year and a quarter. Each
// view is one aggregate statement over dev_prog (no statement per office);
// the three go to the server together in one round trip.
struct DashboardFigures
{
    // Every implementing office by name, with the sums of its rows of the
    // year and quarter (zero where it has none).
    std::vector<OfficeFigures> offices;
    // Programs per status, in the order of colouredStatuses().
    std::array<int, 4> statusCounts = {};
    // The year's four quarters, all offices together.
    std::array<MoneyFigures, 4> quarters = {};

    static DashboardFigures load(TDataCon& con, int year, const QString& quarter);

    static const QString kOfficeSql;
    static const QString kStatusSql;
    static const QString kTrendSql;
};

} // namespace quorvel
