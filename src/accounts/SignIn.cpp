#include "SignIn.h"

#include "DataConn.h"
#include "Passwords.h"

namespace quorvel {
namespace {
// A recorded id that is empty (an account never signed in, or a session the
// server did not list) is sent as NULL: it matches nothing instead of failing
// the statement with an integer conversion error.
QVariant idOrNull(const QString& id)
{
    return id.isEmpty() ? QVariant() : QVariant(id);
}

// This client's own live session as the server lists it.
DbResult ownSession(const QString& ownPid)
{
    return DataCon->exec(QStringLiteral("SELECT pid,client_port from pg_stat_activity WHERE pid = $1 and "
                                        "application_name ILIKE 'KOBRAN'"),
                         {idOrNull(ownPid)});
}
} // namespace

QString SignIn::backendPid()
{
    // libpq learnt it when the session began: no need to ask the server.
    return QString::number(DataCon->backendPid());
}

void SignIn::setSessionUser(const QString& user)
{
    DataCon->setSessionSetup(QStringLiteral("quorvel.user"),
                             QStringLiteral("SELECT set_config('quorvel.user', $1, false)"), {user});
}

std::optional<SignIn::Account> SignIn::findAccount(const QString& user, const QString& password) const
{
    // The password is never part of a statement: rows are found by the exact
    // user name and the password is checked here against each stored hash.
    const DbResult r = DataCon->exec(
        QStringLiteral("Select email_address, activate_status, end_userid, end_type, officeid, "
                       "upper(concat(end_fname,' ',end_lname)) as fullname, passwords from end_user "
                       "where usernames = $1 order by end_userid"),
        {user});
    for (int row = 0; row < r.rowCount(); ++row) {
        const QString stored = r.text(row, QStringLiteral("passwords"));
        bool matches = false;
        if (isPasswordHash(stored)) {
            matches = verifyPassword(password, stored);
            if (matches)
                setSessionUser(user);
        } else if (!stored.isEmpty() && stored == password) {
            // (An empty stored value is no password: it never lets anyone in.)
            // A password from before hashing: accepted this once and stored
            // as a hash from now on (unless someone changed it meanwhile).
            matches = true;
            setSessionUser(user);
            DataCon->exec(QStringLiteral("UPDATE end_user SET passwords = $1 WHERE end_userid = $2 AND "
                                         "passwords = $3"),
                          {hashPassword(password), r.text(row, QStringLiteral("end_userid")), stored});
        }
        if (!matches)
            continue;
        Account a;
        a.email_address = r.text(row, QStringLiteral("email_address"));
        a.activate_status = static_cast<int>(r.integer(row, QStringLiteral("activate_status")));
        a.end_userid = r.text(row, QStringLiteral("end_userid"));
        a.officeid = r.text(row, QStringLiteral("officeid"));
        a.fullname = r.text(row, QStringLiteral("fullname"));
        return a;
    }
    return std::nullopt;
}

SignIn::SessionState SignIn::checkSession(const QString& userid, const QString& ownPid) const
{
    const DbResult rec = DataCon->exec(
        QStringLiteral("SELECT status_up,pid,client_port from end_user WHERE end_userid = $1"), {userid});
    if (rec.integer(QStringLiteral("status_up")) == 0)
        return SessionState::Free;
    const QString recPid = rec.text(QStringLiteral("pid"));
    const QString recPort = rec.text(QStringLiteral("client_port"));

    const DbResult live = DataCon->exec(QStringLiteral("SELECT pid,client_port FROM pg_stat_activity WHERE "
                                                       "application_name ILIKE 'KOBRAN' and pid = $1 and "
                                                       "client_port = $2"),
                                        {idOrNull(recPid), idOrNull(recPort)});
    if (live.isEmpty())
        return SessionState::Free; // that program has ended

    // The account may be held by this very client (signed in again after
    // activating it): that is not another unit.
    const DbResult own = ownSession(ownPid);
    if (!own.isEmpty() && own.text(QStringLiteral("pid")) == recPid &&
        own.text(QStringLiteral("client_port")) == recPort)
        return SessionState::OwnSession;

    const DbResult idle = DataCon->exec(
        QStringLiteral(
            "SELECT case when state_change + make_interval(mins => $2::int) <= now() then 't' else "
            "'f' end as results FROM pg_stat_activity WHERE pid = $1"),
        {idOrNull(recPid), m_idleMinutes});
    if (idle.text(QStringLiteral("results")) == QLatin1String("f"))
        return SessionState::ActiveElsewhere;

    // Idle too long (or gone meanwhile): end it; the next attempt gets in.
    DataCon->exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {idOrNull(recPid)});
    return SessionState::EndedIdle;
}

void SignIn::recordSession(const QString& userid, const QString& ownPid) const
{
    const DbResult own = ownSession(ownPid);
    DataCon->exec(QStringLiteral("Update end_user set status_up = 1,pid = $1,client_port = $2  WHERE "
                                 "end_userid = $3"),
                  {idOrNull(own.text(QStringLiteral("pid"))),
                   idOrNull(own.text(QStringLiteral("client_port"))), userid});
}

SignIn::SessionState SignIn::claimSession(const QString& userid, const QString& ownPid) const
{
    SessionState state = SessionState::Free;
    DataCon->transaction([&] {
        // Whoever holds this lock decides; the others then see what it recorded.
        DataCon->exec(QStringLiteral("SELECT end_userid FROM end_user WHERE end_userid = $1 FOR UPDATE"),
                      {idOrNull(userid)});
        state = checkSession(userid, ownPid);
        if (state == SessionState::Free || state == SessionState::OwnSession)
            recordSession(userid, ownPid);
    });
    return state;
}

int SignIn::operRes(const QString& officeid)
{
    const DbResult r = DataCon->exec(QStringLiteral("Select oper_res from offices where officeid = $1"),
                                     {idOrNull(officeid)});
    return static_cast<int>(r.integer(QStringLiteral("oper_res")));
}

} // namespace quorvel
