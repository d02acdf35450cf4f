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
// with a connection costs a minute, not a mail). It runs for months: a lost
// connection is bridged each time, and one that cannot be bridged is made
// anew every few seconds until the database is back.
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
    // Listens and works until stop().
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
    void onConnectionGone();
    void reconnect();

    MailerSettings m_settings;
    TDataCon m_db;
    Outbox m_outbox;
    QTimer m_timer;
    QTimer m_reconnectTimer;
    QTimer m_watchTimer;
    bool m_stopping = false;
    bool m_disconnected = false;
};

// One line of the service's report on standard error (the journal under systemd).
void mailerReport(const QString& line);

} // namespace quorvel
