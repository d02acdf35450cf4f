#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvel {

class TDataCon;

// Which program, quarter and year an editor works on: its header says it,
// and the save and delete questions name it under their own text.
struct EditedProgram
{
    bool found = false;
    QString title;
    QString quarter;    // implement_period; empty: none yet
    QString year;       // the year of exclucive_years; empty: none yet
    QString budgetYear; // bud_year

    static EditedProgram load(TDataCon& con, qint64 key);

    // "Program: Drainage", "Quarter and year: 2 Quarter 2025".
    QStringList lines() const;
    // "2 Quarter 2025"; a row without them yet says so, with its budget year.
    static QString quarterAndYear(const QString& quarter, const QString& year, const QString& budgetYear);

    // The lines under a save question: the program, its quarter and year,
    // and each amount as it will be stored ("Disbursement: 4,321.50").
    // `amounts` holds captions and plain amounts ("4321.5").
    static QString saveDetails(const QString& title, const QString& quarterAndYear,
                               const QList<QPair<QString, QString>>& amounts = {});
};

} // namespace quorvel
