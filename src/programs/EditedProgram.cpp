#include "EditedProgram.h"

#include "AmountText.h"
#include "DataConn.h"

namespace quorvel {

EditedProgram EditedProgram::load(TDataCon& con, qint64 key)
{
    const DbResult r = con.exec(QStringLiteral("SELECT title_dev, implement_period, "
                                               "to_char(exclucive_years, 'yyyy') AS year, bud_year "
                                               "FROM dev_prog WHERE dev_progid = $1"),
                                {key});
    EditedProgram p;
    if (r.isEmpty())
        return p;
    p.found = true;
    p.title = r.text(QStringLiteral("title_dev"));
    p.quarter = r.text(QStringLiteral("implement_period"));
    p.year = r.text(QStringLiteral("year"));
    p.budgetYear = r.text(QStringLiteral("bud_year"));
    return p;
}

QStringList EditedProgram::lines() const
{
    return {QStringLiteral("Program: ") + title,
            QStringLiteral("Quarter and year: ") + quarterAndYear(quarter, year, budgetYear)};
}

QString EditedProgram::quarterAndYear(const QString& quarter, const QString& year, const QString& budgetYear)
{
    const QString budget =
        budgetYear.isEmpty() ? QString() : QStringLiteral(" (budget year %1)").arg(budgetYear);
    if (!quarter.isEmpty() && !year.isEmpty())
        return quarter + QLatin1Char(' ') + year;
    if (!quarter.isEmpty())
        return quarter + QStringLiteral(", no year yet") + budget;
    if (!year.isEmpty())
        return QStringLiteral("no quarter yet, ") + year;
    return QStringLiteral("none yet") + budget;
}

QString EditedProgram::saveDetails(const QString& title, const QString& quarterAndYear,
                                   const QList<QPair<QString, QString>>& amounts)
{
    QStringList out{QStringLiteral("Program: ") + title,
                    QStringLiteral("Quarter and year: ") + quarterAndYear};
    for (const auto& [caption, amount] : amounts)
        out << caption + QStringLiteral(": ") + AmountText::shown(amount);
    return out.join(QLatin1Char('\n'));
}

} // namespace quorvel
