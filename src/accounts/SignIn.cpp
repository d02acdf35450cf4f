#include "SignIn.h"

#include "DataConn.h"
#include "PersonLogin.h"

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
    return PersonLogin::whoAmI(*DataCon);
}

std::optional<SignIn::Account> SignIn::findAccount(const QString& user, const QString& password) const
{
    switch (PersonLogin::signIn(*DataCon, user, password)) {
    case PersonLogin::Result::Wrong:
        return std::nullopt;
    case PersonLogin::Result::Suspended: {
        Account suspended;
        suspended.account_state = QStringLiteral("suspended");
        return suspended;
    }
    case PersonLogin::Result::SignedIn:
        break;
    }
    return currentAccount();
}

SignIn::SessionState SignIn::claimSession(const QString&, const QString&) const
{
    const QString state =
        DataCon->exec(QStringLiteral("SELECT quorvel_claim_session($1) AS state"), {m_idleMinutes})
            .text(QStringLiteral("state"));
    if (state == QLatin1String("free") || state == QLatin1String("own"))
        // A bridged reconnect claims the account again the same way.
        DataCon->setSessionClaim(QStringLiteral("SELECT quorvel_claim_session($1) AS state"),
                                 {m_idleMinutes});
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
