#pragma once

#include <QString>
#include <vector>

namespace quorvel {

class TDataCon;

// One field of one recorded change, ready to show.
struct HistoryLine
{
    qint64 changeId = 0;
    QString when;       // "MM/dd/yyyy HH:mm:ss", server time
    QString user;       // who made the change
    QString table;      // "dev_prog", "offices", "end_user"
    qint64 rowKey = 0;  // the changed row's key
    QString quarterRow; // dev_prog: "2 Quarter 2025", "1 Quarter", "2025" or empty
    QString action;     // "added", "changed", "deleted"
    QString column;     // the recorded column; empty for a note
    QString field;      // the column's caption; empty for a note
    QString oldValue;   // formatted; empty for none
    QString newValue;
    QString note;  // "password changed" …
    QString title; // dev_prog: the program's title where the change holds it

    // "old → new", "→ new" for a value set where there was none, the note
    // for a note line.
    QString changeText() const;
};

// Reads the change history that the database triggers write. Each view is
// one statement; lines come newest first, the fields of one change in
// column order.
class ChangeHistory final
{
public:
    ChangeHistory() = delete;

    // Every row of a program chain, from its entry on. `chain` is the chain
    // id, or the row's own key for a row that never had a status.
    static std::vector<HistoryLine> forChain(TDataCon& con, qint64 chain);
    static std::vector<HistoryLine> forOffice(TDataCon& con, qint64 officeid);
    // What each deleted program row held, who deleted it and when.
    static std::vector<HistoryLine> deletedPrograms(TDataCon& con);

    // The latest recorded change of a row: who and when; empty when none.
    // `subject` is what the row's history is filed under: a program row's
    // chain id (its own key before it has one), an office's key.
    struct LastChange
    {
        QString user;
        QString when;
        QString action;
    };
    static LastChange lastChange(TDataCon& con, const QString& table, qint64 subject, qint64 key);

    // Captions of the recorded columns as the program's forms name them.
    static QString caption(const QString& table, const QString& column);
    // A stored value as the program shows it: amounts "#,0.00", dates
    // "mmm, yyyy", levels with their names, the implementing flag YES/NO.
    static QString formatValue(const QString& table, const QString& column, const QString& value);
};

} // namespace quorvel
