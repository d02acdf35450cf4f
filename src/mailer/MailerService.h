#pragma once

#include "DataConn.h"
#include "MailerSettings.h"
#include "Outbox.h"

#include <QObject>
#include <QTimer>
#include <atomic>

namespace quorvel {

// The running mail service: one connection as the mail login, LISTEN on
// quorvel_outbox, and a pass over the outbox at start, on every notice and
// when the next retry is due (at the latest every minute, so a notice lost
// with a connection costs a minute, not a mail).
class MailerService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MailerService)
public:
    explicit MailerService(const MailerSettings& settings, QObject* parent = nullptr);

    // Connects; throws DbError when the database refuses.
    void connectToDatabase();
    // One pass over what is due, then done (--once).
    Outbox::Pass runOnce();
    // Listens and works until stop() or until the connection is gone for good
    // (finished(1)).
    void start();
    // Asks the service to end after the mail being sent, if any.
    void stop();
    // Safe from a signal handler: seen between two mails of a pass.
    static std::atomic_bool stopRequested;

signals:
    void finished(int exitCode);

private:
    void pass();
    void scheduleNext(double seconds);

    MailerSettings m_settings;
    TDataCon m_db;
    Outbox m_outbox;
    QTimer m_timer;
    bool m_stopping = false;
};

// One line of the service's report on standard error (the journal under systemd).
void mailerReport(const QString& line);

} // namespace quorvel
