#pragma once

#include "DataConn.h"

#include <QString>

namespace quorvel {

// The accounts list of level 1: who is waiting, confirmed or suspended.
// The server checks the caller's level in every call; the window only shows.
class AccountRules final
{
public:
    // Every account: end_userid, usernames, fullname, designation, officeid,
    // off_name, oper_res, account_state, activate_status, auditor, last_sign_in.
    static DbResult list(TDataCon& con);
    // Confirms, suspends or sets back to pending an account, and moves it to
    // another office when `officeid` is given. Recorded in the history.
    static void setAccount(TDataCon& con, const QString& userid, const QString& state,
                           const QString& officeid = {});
};

} // namespace quorvel
