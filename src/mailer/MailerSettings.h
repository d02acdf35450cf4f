#pragma once

#include "DataConn.h"
#include "SendMail.h"

#include <QString>

namespace quorvel {

// The mail service's own settings file:
//   [Database]  Server, Port, Database, User, Password, SSLMode, SSLRootCert
//   [Mail]      Host, Port, CAFile
//   [Retry]     FirstSeconds, MaxSeconds
// The file holds the mail login's password in plain text, so it must be
// readable by its owner only.
struct MailerSettings
{
    ConnectionSettings database;
    MailServer mail;
    // Pause after the first failed attempt; it doubles with every further
    // one up to the longest.
    int retryFirstSeconds = 30;
    int retryMaxSeconds = 3600;

    // Throws ConversionError naming the file and the entry at fault.
    static MailerSettings fromFile(const QString& path);

    // Seconds to wait before the next attempt of a mail that has now failed
    // `attempts` times (1 for the first failure).
    int retryDelaySeconds(int attempts) const;
};

} // namespace quorvel
