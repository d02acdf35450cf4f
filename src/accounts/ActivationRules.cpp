#include "ActivationRules.h"

#include "DataConn.h"

namespace quorvel {

bool ActivationRules::activate(const QString& usernm, const QString& emails, const QString& email_code)
{
    return DataCon
               ->exec(QStringLiteral("SELECT quorvel_activate($1, $2, $3) AS done"),
                      {usernm, emails, email_code})
               .text(QStringLiteral("done")) == QLatin1String("t");
}

} // namespace quorvel
