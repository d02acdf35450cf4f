#pragma once

#include <QString>

namespace quorvel {

// Password recovery. The server makes the new password, sets it on the
// account's login (the old one stops working) and queues the mail; no client
// sees it. User names are trimmed by the caller.
class RecoveryRules final
{
public:
    // True when the name belongs exactly to an activated account.
    static bool isActivatedAccount(const QString& username);
    // True when a new password was set and its mail queued.
    static bool recover(const QString& username);
};

} // namespace quorvel
