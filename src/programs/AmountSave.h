#pragma once

#include "SaveOutcome.h"

#include <QString>

namespace quorvel {

// The figures of one row as the amount editors read and write them.
struct Amounts
{
    QString appropriation; // as the server writes them; empty: NULL
    QString obligation;
    QString disbursement;
    QString version; // the row version read (xmin)
    QString chain;   // devs_progid; empty for a row that never had a status

    // The amount of `column` ("appropriation", "obligation", "disbursement").
    QString value(const QString& column) const;
};

// Statements of the amount editors. Only the editor's own columns are
// written: status, chain and save time stay as they are.
class AmountSave final
{
public:
    static Amounts load(const QString& ids);
    // Amounts are plain number texts ("12345.5", "0"); the server converts them.
    // With a `version`, a row changed or deleted since is left alone.
    static SaveOutcome saveBudget(const QString& ids, const QString& appropriation, const QString& obligation,
                                  const QString& version = {});
    static SaveOutcome saveAccounting(const QString& ids, const QString& disbursement,
                                      const QString& version = {});
};

} // namespace quorvel
