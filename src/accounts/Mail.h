#pragma once

#include "SendMail.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

// The mail objects of a window: the account and the send sequence.
class Mail final
{
public:
    MailAccount account;

    // Load account: the first row of `accounts_nofi` (empty texts without one).
    void LoadAccount();

    // The send sequence: sends, disconnects, then runs `afterSend` exactly
    // once whether or not the mail went out. Returns the error text of the
    // send or of `afterSend` (empty when all went well); `afterSend`'s error
    // wins, as it is the later one. The server is read from the settings
    // file of the session unless set with setServer().
    QString Send(const QString& recipients, const QString& body, const std::function<void()>& afterSend);

    // Send, with the window busy meanwhile, and the error text shown after
    // the after-send steps.
    void SendFrom(QWidget* window, const QString& recipients, const QString& body,
                  const std::function<void()>& afterSend);

    void setServer(const MailServer& server);

private:
    MailServer server() const;
    QString run(QWidget* busyWindow, const QString& recipients, const QString& body,
                const std::function<void()>& afterSend);

    bool m_hasServer = false;
    MailServer m_server;
};

} // namespace quorvel
