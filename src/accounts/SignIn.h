#pragma once

#include <QString>
#include <optional>

namespace quorvel {

// The rules of the sign-in, without the window: the account lookup with the
// password check, the one-live-session rule and the recording of the session.
class SignIn final
{
public:
    // A session that last changed state this many minutes ago or longer
    // counts as abandoned.
    static constexpr int kIdleMinutes = 120;

    struct Account
    {
        QString email_address;
        int activate_status = 0;
        QString end_userid;
        QString officeid;
        QString fullname;
    };

    enum class SessionState {
        Free,       // no live session holds the account: the sign-in may complete
        OwnSession, // the recorded session is this client's own live one
        ActiveElsewhere,
        EndedIdle // the recorded session was idle too long and has been ended
    };

    explicit SignIn(int idleMinutes = kIdleMinutes) : m_idleMinutes(idleMinutes) {}

    // This client's own server process id, as text.
    static QString backendPid();

    // Names the signed-in user on the connection (the setting quorvel.user),
    // which the change history records as the author of every change from
    // now on; kept across a bridged reconnect.
    static void setSessionUser(const QString& user);

    // The account whose user name is exactly `user` and whose password
    // `password` verifies (the first such row). A stored password that is not
    // a hash yet is compared as it is and, when it matches, replaced by its hash.
    // A match names the user on the connection (setSessionUser).
    std::optional<Account> findAccount(const QString& user, const QString& password) const;

    // Looks at the session recorded for the account. An abandoned session is
    // ended on the server. `ownPid` is the program-wide pid.
    SessionState checkSession(const QString& userid, const QString& ownPid) const;

    // Records this client's live session (found by `ownPid`) as the one that
    // holds the account.
    void recordSession(const QString& userid, const QString& ownPid) const;

    // The check and, when the account is free (or this client's own), the
    // recording, in one transaction with the account row locked: of several
    // clients signing in to one account at the same moment exactly one gets it.
    SessionState claimSession(const QString& userid, const QString& ownPid) const;

    // Control level of an office; a missing office or an empty value gives 0.
    static int operRes(const QString& officeid);

    // Level 1 sees the office register and the report; everyone sees "Encode".
    static bool seesLibraryAndReport(int oper_res) { return oper_res == 1; }

private:
    int m_idleMinutes;
};

} // namespace quorvel
