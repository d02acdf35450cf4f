#include "PersonLogin.h"

#include "DataConn.h"

namespace quorvel {

PersonLogin::Result PersonLogin::signIn(TDataCon& con, const QString& user, const QString& password)
{
    // The password is never part of a statement.
    const QString login = con.exec(QStringLiteral("SELECT quorvel_login_of($1) AS login"), {user})
                              .text(QStringLiteral("login"));
    if (login.isEmpty() || password.isEmpty())
        return Result::Wrong;
    switch (con.signInAs(login, password)) {
    case TDataCon::Login::WrongPassword:
        return Result::Wrong;
    case TDataCon::Login::NotPermitted:
        return Result::Suspended;
    case TDataCon::Login::SignedIn:
        break;
    }
    return Result::SignedIn;
}

std::optional<PersonAccount> PersonLogin::whoAmI(TDataCon& con)
{
    const DbResult r = con.exec(
        QStringLiteral("SELECT end_userid, usernames, fullname, email_address, officeid, activate_status, "
                       "account_state, auditor FROM quorvel_whoami()"));
    if (r.isEmpty())
        return std::nullopt;
    PersonAccount a;
    a.end_userid = r.text(QStringLiteral("end_userid"));
    a.usernames = r.text(QStringLiteral("usernames"));
    a.fullname = r.text(QStringLiteral("fullname"));
    a.email_address = r.text(QStringLiteral("email_address"));
    a.officeid = r.text(QStringLiteral("officeid"));
    a.activate_status = static_cast<int>(r.integer(QStringLiteral("activate_status")));
    a.account_state = r.text(QStringLiteral("account_state"));
    a.auditor = r.text(QStringLiteral("auditor")) == QLatin1String("t");
    return a;
}

} // namespace quorvel
