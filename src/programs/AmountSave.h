#pragma once

#include <QString>

namespace quorvel {

// The figures of one row as the amount editors read and write them.
struct Amounts
{
    QString appropriation; // as the server writes them; empty: NULL
    QString obligation;
    QString disbursement;
};

// Statements of the amount editors. Only the editor's own columns are
// written: status, chain and save time stay as they are.
class AmountSave final
{
public:
    static Amounts load(const QString& ids);
    // Amounts are plain number texts ("12345.5", "0"); the server converts them.
    static void saveBudget(const QString& ids, const QString& appropriation, const QString& obligation);
    static void saveAccounting(const QString& ids, const QString& disbursement);
};

} // namespace quorvel
