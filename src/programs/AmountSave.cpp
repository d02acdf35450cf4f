#include "AmountSave.h"

#include "DataConn.h"

namespace quorvel {

Amounts AmountSave::load(const QString& ids)
{
    const DbResult r = DataCon->exec(
        QStringLiteral("Select appropriation,obligation,disbursement from dev_prog where dev_progid = $1"),
        {ids});
    return {r.text(QStringLiteral("appropriation")), r.text(QStringLiteral("obligation")),
            r.text(QStringLiteral("disbursement"))};
}

void AmountSave::saveBudget(const QString& ids, const QString& appropriation, const QString& obligation)
{
    DataCon->exec(
        QStringLiteral("Update dev_prog set appropriation = $1, obligation = $2 where dev_progid = $3"),
        {appropriation, obligation, ids});
}

void AmountSave::saveAccounting(const QString& ids, const QString& disbursement)
{
    DataCon->exec(QStringLiteral("Update dev_prog set disbursement = $1 where dev_progid = $2"),
                  {disbursement, ids});
}

} // namespace quorvel
