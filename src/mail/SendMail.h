#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Where mail goes: settings `Mail`/`Host`, `Mail`/`Port`, `Mail`/`CAFile`.
struct MailServer
{
    QString host;
    int port = 465;
    // PEM file of an extra trusted CA (a private mail server); the system's
    // store is trusted as well.
    QString caFile;
    // A dead server must not hold the sender for minutes.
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

// One one-line message.
struct MailMessage
{
    QString recipients; // comma or semicolon separated addresses
    QString body;       // one line, sent unchanged
    QString subject = QStringLiteral("Quorvel");
};

// The addresses of a recipient text. Throws MailError for an address that
// is no address at all (blanks, no "@", control characters).
QStringList recipientAddresses(const QString& recipients);

// Connects over implicit TLS (server certificate and host name verified,
// TLS 1.2 at least), logs in, sends and disconnects. A refused recipient is
// skipped as long as one is accepted. Throws MailError with the library's
// or the server's text.
void sendMail(const MailServer& server, const MailAccount& account, const MailMessage& message);

} // namespace quorvel
