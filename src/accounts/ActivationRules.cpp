#include "ActivationRules.h"

#include "DataConn.h"

namespace quorvel {

QString ActivationRules::findAccount(const QString& usernm, const QString& emails, const QString& email_code)
{
    const DbResult r =
        DataCon->exec(QStringLiteral("SELECT email_code,end_userid FROM end_user WHERE usernames = $1 "
                                     "and email_address ilike $2 and email_code = $3"),
                      {usernm, emails, email_code});
    return r.text(QStringLiteral("end_userid"));
}

void ActivationRules::activate(const QString& end_userid)
{
    DataCon->exec(QStringLiteral("Update end_user set activate_status = 1 where end_userid = $1"),
                  {end_userid});
}

} // namespace quorvel
