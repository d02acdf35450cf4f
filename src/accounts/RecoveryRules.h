#pragma once

#include <QString>

namespace quorvel {

// The statements of password recovery. User names are trimmed by the caller.
class RecoveryRules final
{
public:
    struct Account
    {
        QString usid;
        QString emails;
    };

    // True when the name belongs exactly to an activated account.
    static bool isActivatedAccount(const QString& username);
    static Account findAccount(const QString& username);
    // Stores the hash of the new password.
    static void storePassword(const QString& usid, const QString& new_pass);
    static QString recoveryBody(const QString& new_pass, const QString& username);
};

} // namespace quorvel
