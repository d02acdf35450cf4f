#include "Outbox.h"

#include "DataConn.h"
#include "Errors.h"
#include "MailError.h"

#include <QStringList>
#include <algorithm>

namespace quorvel {

Outbox::Outbox(TDataCon& db, const MailerSettings& settings) : m_db(db), m_settings(settings) {}

MailAccount Outbox::account()
{
    const DbResult r = m_db.exec(QStringLiteral("SELECT usernames, passwords FROM accounts_nofi LIMIT 1"));
    if (r.isEmpty())
        throw MailError(QStringLiteral("No mail account is stored (table accounts_nofi)."));
    return {r.text(QStringLiteral("usernames")), r.text(QStringLiteral("passwords"))};
}

Outbox::Pass Outbox::sendDue(const std::function<bool()>& stop)
{
    Pass pass;
    QStringList tried; // a mail that failed is not tried again in the same pass
    bool haveAccount = false;
    MailAccount sender;
    QString accountError;
    for (;;) {
        if (stop && stop())
            return pass;
        bool claimed = false;
        m_db.transaction([&] {
            claimed = false;
            const DbResult row = m_db.exec(
                QStringLiteral(
                    "SELECT mail_id, recipient, subject, body, attempts FROM mail_outbox "
                    "WHERE sent_at IS NULL AND next_try_at <= now() AND mail_id <> ALL ($1::bigint[]) "
                    "ORDER BY next_try_at LIMIT 1 FOR UPDATE SKIP LOCKED"),
                {QStringLiteral("{%1}").arg(tried.join(QLatin1Char(',')))});
            if (row.isEmpty())
                return;
            claimed = true;
            const QString id = row.text(QStringLiteral("mail_id"));
            const QString recipient = row.text(QStringLiteral("recipient"));
            if (!haveAccount) {
                // Read once a pass, so a corrected account counts from the next pass on.
                try {
                    sender = account();
                } catch (const MailError& e) {
                    accountError = e.text();
                }
                haveAccount = true;
            }
            QString error = accountError;
            if (error.isEmpty()) {
                try {
                    sendMail(m_settings.mail, sender,
                             MailMessage{recipient, row.text(QStringLiteral("body")),
                                         row.text(QStringLiteral("subject"))});
                } catch (const MailError& e) {
                    error = e.text();
                }
            }
            if (error.isEmpty()) {
                m_db.exec(
                    QStringLiteral("UPDATE mail_outbox SET sent_at = clock_timestamp(), last_error = NULL "
                                   "WHERE mail_id = $1"),
                    {id});
                ++pass.sent;
                if (report)
                    report(QStringLiteral("mail %1 to %2 sent").arg(id, recipient));
                return;
            }
            const int attempts = static_cast<int>(row.integer(QStringLiteral("attempts"))) + 1;
            const int delay = m_settings.retryDelaySeconds(attempts);
            m_db.exec(QStringLiteral("UPDATE mail_outbox SET attempts = $2, last_error = $3, "
                                     "next_try_at = clock_timestamp() + make_interval(secs => $4) "
                                     "WHERE mail_id = $1"),
                      {id, attempts, error, delay});
            ++pass.failed;
            tried << id;
            if (report)
                report(QStringLiteral("mail %1 to %2 not sent (attempt %3, next try in %4 s): %5")
                           .arg(id, recipient)
                           .arg(attempts)
                           .arg(delay)
                           .arg(error));
        });
        if (!claimed)
            return pass;
    }
}

double Outbox::secondsToNextDue()
{
    // greatest() would turn "nothing waits" (NULL) into 0.
    const DbResult r =
        m_db.exec(QStringLiteral("SELECT extract(epoch FROM min(next_try_at) - now())::float8 AS wait "
                                 "FROM mail_outbox WHERE sent_at IS NULL"));
    return r.isNull(QStringLiteral("wait")) ? -1 : std::max(0.0, r.dbl(QStringLiteral("wait")));
}

} // namespace quorvel
