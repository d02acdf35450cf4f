#pragma once

#include <QString>

namespace quorvel {

// The password change of the signed-in account, whose password is its
// database login's: the server checks the old one, and the new one reaches
// it only as a SCRAM verifier made here.
class ChangePassRules final
{
public:
    // True when `typed` (trimmed by the caller) is the account's password.
    static bool oldPasswordMatches(const QString& userid, const QString& typed);
    // Sets the new password, exactly as typed.
    static void storePassword(const QString& userid, const QString& new_pass);
};

} // namespace quorvel
