#pragma once

#include <QString>

namespace quorvel {

// The statements of the password change of the signed-in account.
class ChangePassRules final
{
public:
    // True when `typed` (trimmed by the caller) is the account's password.
    static bool oldPasswordMatches(const QString& userid, const QString& typed);
    // Stores the hash of the new password, exactly as typed.
    static void storePassword(const QString& userid, const QString& new_pass);
};

} // namespace quorvel
