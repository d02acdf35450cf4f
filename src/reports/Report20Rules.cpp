/*
 * Static helpers for the quarterly report frame. They hold the fixed quarter texts and turn them
 * into the caption, and they turn the zoom box text into a percentage. They also read the year and
 * office lists through the shared DataCon connection. The three parameter setters only store
 * values on DataCon's shared Dep20ReportQuery, and nothing is fetched until openReportQuery()
 * runs, so callers set the parameters first and open afterwards.
 */
#include "Report20Rules.h"

#include "DataConn.h"
#include "Errors.h"

#include <algorithm>

namespace quorvel {

const QStringList& Report20Rules::quarters()
{
    static const QStringList list = {QStringLiteral("1 Quarter"), QStringLiteral("2 Quarter"),
                                     QStringLiteral("3 Quarter"), QStringLiteral("4 Quarter")};
    return list;
}

QString Report20Rules::quarterCaption(const QString& quarter, const QString& year)
{
    static const char* const ends[] = {"March 31, ", "June 30, ", "September 30, ", "December 31, "};
    // The quarter's position picks its end date. For example, "3 Quarter" is index 2 and gives
    // "For the Quarter Ended September 30, " followed by the year text.
    const qsizetype i = quarters().indexOf(quarter);
    if (i < 0)
        return {};
    return QStringLiteral("For the Quarter Ended ") + QLatin1String(ends[i]) + year;
}

int Report20Rules::zoomFromText(const QString& text)
{
    QString digits;
    // Keeps only the digits and drops spaces and the mask's " %". For example, "125 %" gives 125,
    // and a blank box gives 100.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits.isEmpty() ? 100 : digits.toInt();
}

int Report20Rules::clampZoom(int percent)
{
    // Percentages outside 25 to 250 are pulled to the nearest bound: 10 gives 25 and 400 gives
    // 250.
    return std::clamp(percent, 25, 250);
}

QStringList Report20Rules::years()
{
    const DbResult r = DataCon->exec(QStringLiteral(
        "SELECT DISTINCT extract(year from exclucive_years) as results FROM dev_prog WHERE extract(year from "
        "exclucive_years) is not null ORDER BY extract(year from exclucive_years) DESC"));
    QStringList out;
    // Each row adds its year as text. An empty table gives an empty list.
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, QStringLiteral("results"));
    return out;
}

QStringList Report20Rules::implementingOffices()
{
    const DbResult r = DataCon->exec(
        QStringLiteral("Select off_name from offices where implementor_off = 1 order by off_name"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, QStringLiteral("off_name"));
    return out;
}

std::optional<QString> Report20Rules::officeIdFor(const QString& officeName)
{
    // The name is a pattern; one the server cannot read (a lone trailing
    // backslash) names no office. Of several matches the oldest office wins.
    DbResult r;
    try {
        // The name is sent as a bound parameter, so the ILIKE pattern comes only from the name's
        // own characters.
        r = DataCon->exec(
            QStringLiteral("Select officeid from offices where off_name ilike $1 order by officeid"),
            {officeName});
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("22025"))
            return std::nullopt;
        // Any other database error goes on to the caller unchanged.
        throw;
    }
    if (r.isEmpty())
        return std::nullopt;
    return r.text(0, QStringLiteral("officeid"));
}

void Report20Rules::setYearParam(const QString& year)
{
    // The year text becomes the first of January of that year, stored as the "value" parameter.
    DataCon->Dep20ReportQuery->setParam(QStringLiteral("value"), QString(year + QStringLiteral("-01-01")));
}

void Report20Rules::setQuarterParam(const QString& quarter)
{
    // The quarter text, such as "2 Quarter", is passed to the query as it is shown.
    DataCon->Dep20ReportQuery->setParam(QStringLiteral("value1"), quarter);
}

void Report20Rules::setOfficeParam(const QString& officeid)
{
    DataCon->Dep20ReportQuery->setParam(QStringLiteral("officeid"), officeid);
}

void Report20Rules::openReportQuery()
{
    DataCon->Dep20ReportQuery->open();
}

} // namespace quorvel
