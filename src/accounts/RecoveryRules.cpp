#include "RecoveryRules.h"

#include "DataConn.h"

namespace quorvel {

bool RecoveryRules::isActivatedAccount(const QString& username)
{
    return DataCon->exec(QStringLiteral("SELECT quorvel_recovery_possible($1) AS possible"), {username})
               .text(QStringLiteral("possible")) == QLatin1String("t");
}

bool RecoveryRules::recover(const QString& username)
{
    return DataCon->exec(QStringLiteral("SELECT quorvel_recover($1) AS done"), {username})
               .text(QStringLiteral("done")) == QLatin1String("t");
}

} // namespace quorvel
