#include "MailerSettings.h"

#include "Errors.h"
#include "IniFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace quorvel {
namespace {

const QString kDatabase = QStringLiteral("Database");

QString entry(const QString& section, const QString& key, const QString& path)
{
    return ReadIniString(section, key, path).trimmed();
}

int positive(const QString& section, const QString& key, int defaultValue, int maximum, const QString& path)
{
    const int v = ReadIniInteger(section, key, defaultValue, path);
    if (v < 1 || v > maximum)
        throw ConversionError(QStringLiteral("The settings file \"%1\" has no valid entry %2 in section %3 "
                                             "(\"%4\" is no whole number from 1 to %5).")
                                  .arg(path, key, section, ReadIniString(section, key, path))
                                  .arg(maximum));
    return v;
}

// A credential systemd hands to the service (LoadCredential=) is private
// by construction: read-only, reachable by the service's user alone through
// an ACL, which shows in the mode as group bits.
bool isSystemdCredential(const QString& path)
{
    const QString dir = QFileInfo(qEnvironmentVariable("CREDENTIALS_DIRECTORY")).canonicalFilePath();
    return !dir.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(dir + QLatin1Char('/'));
}

// The file holds a database password in plain text.
void checkPrivate(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw ConversionError(QStringLiteral("The settings file \"%1\" was not found.").arg(path));
    if (!S_ISREG(st.st_mode))
        throw ConversionError(QStringLiteral("The settings file \"%1\" is not a file.").arg(path));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && !isSystemdCredential(path))
        throw ConversionError(
            QStringLiteral(
                "The settings file \"%1\" may be read or changed by others (mode %2), and it holds "
                "the mail service's database password. Make it its owner's alone: chmod 600 \"%1\".")
                .arg(path, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw ConversionError(
            QStringLiteral("The settings file \"%1\" cannot be read: %2").arg(path, probe.errorString()));
}

} // namespace

MailerSettings MailerSettings::fromFile(const QString& path)
{
    checkPrivate(path);
    MailerSettings s;
    ConnectionSettings& db = s.database;
    db.applicationName = QStringLiteral("quorvel_mailer");
    db.connectTimeoutSeconds = 15;
    db.passwordIsUtf8 = true;
    db.server = entry(kDatabase, QStringLiteral("Server"), path);
    db.port = positive(kDatabase, QStringLiteral("Port"), 5432, 65535, path);
    db.database = entry(kDatabase, QStringLiteral("Database"), path);
    if (db.database.isEmpty())
        throw ConversionError(
            QStringLiteral("The settings file \"%1\" names no database (entry Database in section Database).")
                .arg(path));
    // The schema names the mail login after the register's database.
    db.user = entry(kDatabase, QStringLiteral("User"), path);
    if (db.user.isEmpty())
        db.user = db.database + QStringLiteral("_mailer");
    db.password = ReadIniString(kDatabase, QStringLiteral("Password"), path);
    db.sslMode = entry(kDatabase, QStringLiteral("SSLMode"), path);
    db.sslRootCert = entry(kDatabase, QStringLiteral("SSLRootCert"), path);

    const QString mail = QStringLiteral("Mail");
    if (entry(mail, QStringLiteral("Host"), path).isEmpty())
        throw ConversionError(
            QStringLiteral("The settings file \"%1\" names no mail server (entry Host in section Mail).")
                .arg(path));
    positive(mail, QStringLiteral("Port"), 465, 65535, path);
    s.mail = MailServer::fromSettings(path);

    const QString retry = QStringLiteral("Retry");
    s.retryMaxSeconds = positive(retry, QStringLiteral("MaxSeconds"), 3600, 7 * 24 * 3600, path);
    s.retryFirstSeconds = positive(retry, QStringLiteral("FirstSeconds"), 30, s.retryMaxSeconds, path);
    return s;
}

int MailerSettings::retryDelaySeconds(int attempts) const
{
    qint64 delay = retryFirstSeconds;
    for (int i = 1; i < attempts && delay < retryMaxSeconds; ++i)
        delay *= 2;
    return static_cast<int>(std::min<qint64>(delay, retryMaxSeconds));
}

} // namespace quorvel
