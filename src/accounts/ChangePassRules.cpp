#include "ChangePassRules.h"

#include "DataConn.h"
#include "Passwords.h"

namespace quorvel {

bool ChangePassRules::oldPasswordMatches(const QString& userid, const QString& typed)
{
    const DbResult r =
        DataCon->exec(QStringLiteral("SELECT passwords FROM end_user WHERE end_userid = $1"), {userid});
    for (int i = 0; i < r.rowCount(); ++i) {
        if (r.isNull(i, QStringLiteral("passwords")))
            continue;
        const QString stored = r.text(i, QStringLiteral("passwords"));
        // A value stored before passwords were hashed is still compared as it is.
        if (isPasswordHash(stored) ? verifyPassword(typed, stored) : stored == typed)
            return true;
    }
    return false;
}

void ChangePassRules::storePassword(const QString& userid, const QString& new_pass)
{
    const QString hash = hashPassword(new_pass);
    DataCon->exec(QStringLiteral("Update end_user set passwords = $1 where end_userid = $2"), {hash, userid});
}

} // namespace quorvel
