#include "Mail.h"

#include "DataConn.h"
#include "MailError.h"
#include "MessageBoxes.h"
#include "Session.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace quorvel {
namespace {

// Makes the window show that it is busy (and take no input) while the
// transfer blocks the user-interface thread.
class BusyState final
{
public:
    explicit BusyState(QWidget* window) : m_window(window)
    {
        if (!m_window)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_wasEnabled = m_window->isEnabled();
        m_window->setEnabled(false);
        m_window->repaint();
    }
    ~BusyState()
    {
        if (!m_window)
            return;
        if (m_wasEnabled)
            m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled = true;
};

QString errorText(const std::function<void()>& step)
{
    try {
        step();
    } catch (const QuorvelError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

void Mail::LoadAccount()
{
    const DbResult r = DataCon->exec(QStringLiteral("Select usernames,passwords from accounts_nofi"));
    account.usernames = r.text(QStringLiteral("usernames"));
    account.passwords = r.text(QStringLiteral("passwords"));
}

void Mail::setServer(const MailServer& server)
{
    m_server = server;
    m_hasServer = true;
}

MailServer Mail::server() const
{
    return m_hasServer ? m_server : MailServer::fromSettings(session().IniName);
}

QString Mail::Send(const QString& recipients, const QString& body, const std::function<void()>& afterSend)
{
    return run(nullptr, recipients, body, afterSend);
}

void Mail::SendFrom(QWidget* window, const QString& recipients, const QString& body,
                    const std::function<void()>& afterSend)
{
    const QString error = run(window, recipients, body, afterSend);
    if (!error.isEmpty())
        Msg::error(window, error, QApplication::applicationName());
}

QString Mail::run(QWidget* busyWindow, const QString& recipients, const QString& body,
                  const std::function<void()>& afterSend)
{
    QString error;
    {
        const BusyState busy(busyWindow);
        // The connection is closed when sendMail returns, however it returns.
        error = errorText([&] { sendMail(server(), account, MailMessage{recipients, body}); });
    }
    const QString afterError = errorText(afterSend);
    return afterError.isEmpty() ? error : afterError;
}

} // namespace quorvel
