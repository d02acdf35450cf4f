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
    QString shortName; // the office's short name (off_short); may be empty
    MoneyFigures money;
};

// The rows of one status text; an empty text stands for rows without one.
struct StatusCount
{
    QString status;
    int rows = 0;
};

// The fund-utilisation dashboard's figures for a year and a quarter. Each
// view is one aggregate statement over dev_prog (no statement per office);
// the three go to the server together in one round trip.
struct DashboardFigures
{
    // Every implementing office by name, with the sums of its rows of the
    // year and quarter (zero where it has none).
    std::vector<OfficeFigures> offices;
    // The same rows by status, every status counted so that the counts add
    // up to the rows behind the office bars: the coloured statuses in their
    // order, "Reverted", any other text as stored, then rows without one.
    std::vector<StatusCount> statuses;
    // The year's four quarters, all offices together.
    std::array<MoneyFigures, 4> quarters = {};

    // The rows of a status text (empty: without one); 0 for one not counted.
    int rowsOf(const QString& status) const;
    int totalRows() const;

    static DashboardFigures load(TDataCon& con, int year, const QString& quarter);
    // The statuses always shown, in their order, before any other text.
    static const QStringList& shownStatuses();

    static const QString kOfficeSql;
    static const QString kStatusSql;
    static const QString kTrendSql;
};

} // namespace quorvel
