#include "SignIn.h"

#include "DataConn.h"

namespace quorvel {

const QString SignIn::kSuspendedText =
    QStringLiteral("This account is suspended. Please ask the City Planning and Development Office.");
const QString SignIn::kPendingText =
    QStringLiteral("This account has not been confirmed yet. A user of control level 1 (CPDO) confirms new "
                   "accounts in the \"Accounts\" list; please ask them.");

QString SignIn::backendPid()
{
    // libpq learnt it when the session began: no need to ask the server.
    return QString::number(DataCon->backendPid());
}

std::optional<SignIn::Account> SignIn::currentAccount()
{
    const DbResult r = DataCon->exec(
        QStringLiteral("SELECT end_userid, usernames, fullname, email_address, officeid, activate_status, "
                       "account_state, auditor FROM quorvel_whoami()"));
    if (r.isEmpty())
        return std::nullopt;
    Account a;
    a.email_address = r.text(QStringLiteral("email_address"));
    a.activate_status = static_cast<int>(r.integer(QStringLiteral("activate_status")));
    a.end_userid = r.text(QStringLiteral("end_userid"));
    a.officeid = r.text(QStringLiteral("officeid"));
    a.fullname = r.text(QStringLiteral("fullname"));
    a.usernames = r.text(QStringLiteral("usernames"));
    a.account_state = r.text(QStringLiteral("account_state"));
    a.auditor = r.text(QStringLiteral("auditor")) == QLatin1String("t");
    return a;
}

std::optional<SignIn::Account> SignIn::findAccount(const QString& user, const QString& password) const
{
    // The password is never part of a statement: the server checks it when
    // the account's own login connects.
    const QString login =
        DataCon->exec(QStringLiteral("SELECT quorvel_login_of($1) AS login"), {user}).text(QStringLiteral("login"));
    if (login.isEmpty() || password.isEmpty())
        return std::nullopt;
    switch (DataCon->signInAs(login, password)) {
    case TDataCon::Login::WrongPassword:
        return std::nullopt;
    case TDataCon::Login::NotPermitted: {
        Account suspended;
        suspended.account_state = QStringLiteral("suspended");
        return suspended;
    }
    case TDataCon::Login::SignedIn:
        break;
    }
    return currentAccount();
}

SignIn::SessionState SignIn::claimSession(const QString&, const QString&) const
{
    const QString state =
        DataCon->exec(QStringLiteral("SELECT quorvel_claim_session($1) AS state"), {m_idleMinutes})
            .text(QStringLiteral("state"));
    if (state == QLatin1String("own"))
        return SessionState::OwnSession;
    if (state == QLatin1String("elsewhere"))
        return SessionState::ActiveElsewhere;
    if (state == QLatin1String("ended"))
        return SessionState::EndedIdle;
    return SessionState::Free;
}

int SignIn::operRes(const QString& officeid)
{
    const DbResult r = DataCon->exec(QStringLiteral("Select oper_res from offices where officeid = $1"),
                                     {officeid.isEmpty() ? QVariant() : QVariant(officeid)});
    return static_cast<int>(r.integer(QStringLiteral("oper_res")));
}

} // namespace quorvel
