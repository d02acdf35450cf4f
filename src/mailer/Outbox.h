#pragma once

#include "MailerSettings.h"

#include <QString>
#include <functional>

namespace quorvel {

class TDataCon;

// The register's outbox (table mail_outbox) as the mail service works
// through it. A mail is claimed with FOR UPDATE SKIP LOCKED in a transaction
// of its own, sent, and marked sent in that transaction, so two services
// never send the same mail at once and one mail's failure leaves the others
// alone. A service that dies between the send and the commit sends that mail
// again later: at least once, never lost.
class Outbox final
{
public:
    Outbox(TDataCon& db, const MailerSettings& settings);

    struct Pass
    {
        int sent = 0;
        int failed = 0;
    };
    // Sends every unsent mail whose time has come, each at most once in the
    // pass. A refused send stays queued with one more attempt, the error and
    // the time of its next try (growing pauses). `stop` is asked between
    // mails. Throws DbError when the database fails; mail errors are stored,
    // never thrown.
    Pass sendDue(const std::function<bool()>& stop = {});

    // Seconds until the earliest unsent mail is due (0 when one is due now),
    // or -1 when nothing waits.
    double secondsToNextDue();

    // Where the one-line reports go (never a mail's body).
    std::function<void(const QString&)> report;

private:
    MailAccount account();

    TDataCon& m_db;
    MailerSettings m_settings;
};

} // namespace quorvel
