#include "RecoveryRules.h"

#include "DataConn.h"
#include "Passwords.h"

namespace quorvel {

bool RecoveryRules::isActivatedAccount(const QString& username)
{
    return !DataCon
                ->exec(QStringLiteral(
                           "SELECT email_address FROM end_user WHERE usernames = $1 and activate_status = 1"),
                       {username})
                .isEmpty();
}

RecoveryRules::Account RecoveryRules::findAccount(const QString& username)
{
    const DbResult r = DataCon->exec(
        QStringLiteral("SELECT end_userid,email_address FROM end_user WHERE usernames = $1"), {username});
    return {r.text(QStringLiteral("end_userid")), r.text(QStringLiteral("email_address"))};
}

void RecoveryRules::storePassword(const QString& usid, const QString& new_pass)
{
    const QString hash = hashPassword(new_pass);
    DataCon->transaction([&] {
        DataCon->exec(QStringLiteral("UPDATE end_user SET passwords = $1 WHERE end_userid = $2"),
                      {hash, usid});
    });
}

QString RecoveryRules::recoveryBody(const QString& new_pass, const QString& username)
{
    return QStringLiteral("This is your new password [ ") + new_pass +
           QStringLiteral(" ] for your username : [ ") + username + QStringLiteral(" ]");
}

} // namespace quorvel
