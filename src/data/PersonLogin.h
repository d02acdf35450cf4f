#pragma once

#include <QString>
#include <optional>

namespace quorvel {

class TDataCon;

// A person's account as the server knows it for the login in use.
struct PersonAccount
{
    QString end_userid;
    QString usernames;
    QString fullname;
    QString email_address;
    QString officeid;
    int activate_status = 0;
    QString account_state; // "pending", "confirmed" or "suspended"
    bool auditor = false;
};

// Signing a person in on a connection: the account's login is found by its
// exact user name through the sign-in login, and the server checks the
// password when that login connects. The window's sign-in and the command
// lines both go this way.
class PersonLogin final
{
public:
    enum class Result { SignedIn, Wrong, Suspended };
    // On SignedIn the connection is the person's own from then on; otherwise
    // it stays as it was.
    static Result signIn(TDataCon& con, const QString& user, const QString& password);
    // The account of the login the connection is signed in as.
    static std::optional<PersonAccount> whoAmI(TDataCon& con);
};

} // namespace quorvel
