#include "MailerService.h"

#include "Errors.h"

#include <QTextStream>
#include <algorithm>

namespace quorvel {
namespace {
// Longest sleep between passes; also how soon a database error is retried.
constexpr double kPollSeconds = 60;
constexpr double kAfterErrorSeconds = 10;
} // namespace

std::atomic_bool MailerService::stopRequested{false};

void mailerReport(const QString& line)
{
    QTextStream err(stderr);
    err << line << '\n';
    err.flush();
}

MailerService::MailerService(const MailerSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_outbox(m_db, m_settings)
{
    m_outbox.report = &mailerReport;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MailerService::pass);
    // A pass is already queued or running when several notices arrive at once;
    // it sends them all.
    connect(&m_db, &TDataCon::notified, this, [this] { scheduleNext(0); });
    connect(&m_db, &TDataCon::reconnected, this, [this] { scheduleNext(0); });
    connect(&m_db, &TDataCon::terminateRequested, this, &MailerService::onConnectionGone);
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(static_cast<int>(kAfterErrorSeconds * 1000));
    connect(&m_reconnectTimer, &QTimer::timeout, this, &MailerService::reconnect);
    // A session that ends while the service sleeps takes its notices with it;
    // the next pass bridges it. Asking libpq costs no round trip.
    m_watchTimer.setInterval(2000);
    connect(&m_watchTimer, &QTimer::timeout, this, [this] {
        if (!m_db.isConnected())
            scheduleNext(0);
    });
}

void MailerService::onConnectionGone()
{
    if (m_stopping || m_disconnected)
        return;
    m_disconnected = true;
    m_timer.stop();
    mailerReport(QStringLiteral("The connection to the database is lost; connecting again in %1 s.")
                     .arg(kAfterErrorSeconds));
    m_reconnectTimer.start();
}

void MailerService::reconnect()
{
    if (m_stopping)
        return;
    try {
        // The new session replays the LISTEN and announces itself (reconnected).
        m_db.connectTo(m_settings.database);
        m_db.RetryCount = 0;
        m_disconnected = false;
        mailerReport(QStringLiteral("Connected to the database again."));
        scheduleNext(0);
    } catch (const QuorvelError& e) {
        mailerReport(QStringLiteral("The database cannot be reached (next try in %1 s): %2")
                         .arg(kAfterErrorSeconds)
                         .arg(e.text()));
        m_reconnectTimer.start();
    }
}

void MailerService::connectToDatabase()
{
    m_db.connectTo(m_settings.database);
}

Outbox::Pass MailerService::runOnce()
{
    return m_outbox.sendDue([] { return stopRequested.load(); });
}

void MailerService::start()
{
    m_db.listen(QStringLiteral("quorvel_outbox"));
    mailerReport(QStringLiteral("Sending the outbox of database \"%1\" as \"%2\" through %3:%4.")
                     .arg(m_settings.database.database, m_settings.database.user, m_settings.mail.host)
                     .arg(m_settings.mail.port));
    m_watchTimer.start();
    scheduleNext(0);
}

void MailerService::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_timer.stop();
    m_reconnectTimer.stop();
    m_watchTimer.stop();
    emit finished(0);
}

void MailerService::pass()
{
    if (m_stopping || m_disconnected)
        return;
    try {
        m_outbox.sendDue([this] { return m_stopping || stopRequested.load(); });
        if (m_stopping || stopRequested.load())
            return;
        const double wait = m_outbox.secondsToNextDue();
        // This session works: the next loss is bridged in place again.
        m_db.RetryCount = 0;
        // A mail due now but held by another service is looked at again in a second.
        scheduleNext(wait < 0 ? kPollSeconds : std::max(1.0, wait));
    } catch (const QuorvelError& e) {
        if (m_stopping)
            return;
        mailerReport(QStringLiteral("The outbox could not be worked through (next try in %1 s): %2")
                         .arg(kAfterErrorSeconds)
                         .arg(e.text()));
        scheduleNext(kAfterErrorSeconds);
    }
}

void MailerService::scheduleNext(double seconds)
{
    if (m_stopping || m_disconnected)
        return;
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, kPollSeconds) * 1000);
    // An earlier wake-up wins over a later one already set.
    if (m_timer.isActive() && m_timer.remainingTime() <= ms)
        return;
    m_timer.start(ms);
}

} // namespace quorvel
