#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// What a person types at sign-up, untrimmed.
struct SignupInput
{
    QString end_fname;
    QString end_lname;
    QString usernames;
    QString passwords;
    QString designation; // optional
    QString email_address;
};

// The statements and decisions of sign-up.
class SignupRules final
{
public:
    // Every office name in capitals, sorted by that.
    static QStringList officeNames();
    // The id of the office picked in the list (its text trimmed, matched
    // case-insensitively as a pattern); empty when none matches.
    static QString officeIdOf(const QString& listText);
    // False while the typed name equals an existing user name without
    // regard to case ("%", "_" and "\\" match themselves).
    static bool userNameAvailable(const QString& typed);
    // Every input but the position present (a blank counts), and an office picked.
    static bool complete(const SignupInput& in, bool officePicked);
    // Stores the account, inactive and unconfirmed, with its own database
    // login; the server makes the activation code and queues its mail. The
    // password reaches the server only as a SCRAM verifier. A name taken
    // meanwhile (the schema keeps names unique without regard to case)
    // fails with kNameTakenText.
    static const QString kNameTakenText;
    static void insertAccount(const SignupInput& in, const QString& officeid);
};

} // namespace quorvel
