#include "ChangePassRules.h"

#include "DataConn.h"

namespace quorvel {

bool ChangePassRules::oldPasswordMatches(const QString&, const QString& typed)
{
    return !typed.isEmpty() && DataCon->passwordWorks(typed);
}

void ChangePassRules::storePassword(const QString&, const QString& new_pass)
{
    const QString verifier = DataCon->passwordVerifier(new_pass, DataCon->settings().user);
    DataCon->exec(QStringLiteral("SELECT quorvel_change_password($1)"), {verifier});
}

} // namespace quorvel
