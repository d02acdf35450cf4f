#pragma once

#include "PersonLogin.h"

#include <QString>
#include <optional>

namespace quorvel {

// The rules of the sign-in, without the window. The password is checked by
// the database server: the sign-in connects as the account's own login, and
// the session goes on on that connection. The one-live-session rule is kept
// by the server too (quorvel_claim_session).
class SignIn final
{
public:
    // A session that last changed state this many minutes ago or longer
    // counts as abandoned.
    static constexpr int kIdleMinutes = 120;

    using Account = PersonAccount;

    enum class SessionState {
        Free,       // no live session holds the account: the sign-in completed
        OwnSession, // the recorded session is this client's own live one
        ActiveElsewhere,
        EndedIdle // the recorded session was idle too long and has been ended
    };

    explicit SignIn(int idleMinutes = kIdleMinutes) : m_idleMinutes(idleMinutes) {}

    // This client's own server process id, as text.
    static QString backendPid();

    // Signs in to the account whose user name is exactly `user` with its
    // password: the connection becomes that account's own. Nothing when the
    // name or the password is wrong (the connection stays as it was); a
    // suspended account comes back with account_state "suspended" only.
    std::optional<Account> findAccount(const QString& user, const QString& password) const;

    // The account the connection is signed in as.
    static std::optional<Account> currentAccount();

    // Claims the account for this session, or finds it held: check and
    // record in one step on the server, so of several clients signing in to
    // one account at the same moment exactly one gets it. An abandoned
    // session is ended there. `userid` and `ownPid` are those of the session
    // (kept for the callers; the server knows both).
    SessionState claimSession(const QString& userid = {}, const QString& ownPid = {}) const;

    // Control level of an office; a missing office or an empty value gives 0.
    static int operRes(const QString& officeid);

    // Level 1 sees the office register and the report; everyone sees "Encode".
    static bool seesLibraryAndReport(int oper_res) { return oper_res == 1; }

    static const QString kSuspendedText;
    static const QString kPendingText;

private:
    int m_idleMinutes;
};

} // namespace quorvel
