#include "AccountRules.h"

namespace quorvel {

DbResult AccountRules::list(TDataCon& con)
{
    return con.exec(QStringLiteral(
        "SELECT end_userid, usernames, fullname, designation, officeid, off_name, oper_res, account_state, "
        "activate_status, auditor, to_char(last_sign_in, 'Mon DD, YYYY HH24:MI') AS last_sign_in "
        "FROM quorvel_account_list()"));
}

void AccountRules::setAccount(TDataCon& con, const QString& userid, const QString& state,
                              const QString& officeid)
{
    con.exec(QStringLiteral("SELECT quorvel_set_account($1::int, $2, $3::int)"),
             {userid, state, officeid.isEmpty() ? QVariant() : QVariant(officeid)});
}

} // namespace quorvel
