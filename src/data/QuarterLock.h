#pragma once

#include <QSet>
#include <QString>

namespace quorvel {

class DbError;
class TDataCon;

// What the database's lock on closed quarters means for the windows: which
// program rows lie in a closed quarter, and the refusal the lock raises. The
// lock itself, and the sentence it gives, live in the schema (block "Closed
// quarters"); this only reads them, so every window says the same.
class QuarterLock final
{
public:
    QuarterLock() = delete;

    // The SQLSTATE the lock raises.
    static const QString kClosedState;

    // "The 3 Quarter of 2025 is closed for CITY ENGINEERING OFFICE." when the
    // row lies in a closed quarter; empty when it is open (or gone).
    static QString rowClosedText(TDataCon& con, qint64 key);
    // The keys of all rows in closed quarters (few offices close, and a
    // closed quarter holds one row per program).
    static QSet<qint64> closedRows(TDataCon& con);

    // A refusal of the lock: its sentence alone, without the server's
    // "ERROR:" and context lines. Empty for any other error.
    static bool isClosedError(const DbError& e);
    static QString closedText(const DbError& e);
};

} // namespace quorvel
