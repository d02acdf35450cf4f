#pragma once

#include <QString>

namespace quorvel {

// Account activation: the server compares the mailed code, which no client
// ever reads.
class ActivationRules final
{
public:
    // Activates the account whose exact user name, address (without regard
    // to case) and code as text match; false when none does.
    static bool activate(const QString& usernm, const QString& emails, const QString& email_code);
};

} // namespace quorvel
