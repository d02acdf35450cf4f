#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace quorvel {

// Where mail goes: settings `Mail`/`Host`, `Mail`/`Port`, `Mail`/`CAFile`.
struct MailServer
{
    QString host;
    int port = 465;
    // PEM file of an extra trusted CA (a private mail server); the system's
    // store is trusted as well.
    QString caFile;
    // A dead server must not hold the window for minutes.
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 60;

    static MailServer fromSettings(const QString& iniPath);
};

// The sending account of `accounts_nofi`.
struct MailAccount
{
    QString usernames;
    QString passwords;
};

// One one-line message with the subject "Quorvel".
struct MailMessage
{
    QString recipients; // comma or semicolon separated addresses
    QString body;       // one line, sent unchanged
};

// The addresses of a recipient text. Throws MailError for an address that
// is no address at all (blanks, no "@", control characters).
QStringList recipientAddresses(const QString& recipients);

// Connects over implicit TLS (server certificate and host name verified,
// TLS 1.2 at least), logs in, sends and disconnects. A refused recipient is
// skipped as long as one is accepted. Throws MailError with the library's
// or the server's text.
void sendMail(const MailServer& server, const MailAccount& account, const MailMessage& message);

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
