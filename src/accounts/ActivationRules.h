#pragma once

#include <QString>

namespace quorvel {

// The statements of account activation.
class ActivationRules final
{
public:
    // The account whose exact user name, address (without regard to case)
    // and code as text match; empty when none does.
    static QString findAccount(const QString& usernm, const QString& emails, const QString& email_code);
    static void activate(const QString& end_userid);
};

} // namespace quorvel
