#pragma once

// Reading the mails that scripts/mailserver stored, and pointing the client
// at that server. Header-only: the tests that use it link the mail code.

#include "DataConn.h"
#include "IniFiles.h"
#include "SendMail.h"
#include "Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace quorvel::test {

struct ReceivedMail
{
    QString envelopeFrom;
    QStringList envelopeTo;
    QMap<QString, QString> headers; // lower-case names, unfolded values
    QString body;                   // transfer encoding undone, as text
};

inline bool mailServerConfigured()
{
    return !qEnvironmentVariableIsEmpty("QUORVEL_SMTP_HOST");
}

// The test server as the client reaches it.
inline MailServer testMailServer()
{
    MailServer s;
    s.host = qEnvironmentVariable("QUORVEL_SMTP_HOST");
    s.port = qEnvironmentVariableIntValue("QUORVEL_SMTP_PORT");
    s.caFile = qEnvironmentVariable("QUORVEL_SMTP_CAFILE");
    s.connectTimeoutSeconds = 10;
    s.timeoutSeconds = 20;
    return s;
}

inline MailAccount testMailAccount()
{
    return {qEnvironmentVariable("QUORVEL_SMTP_USER"), qEnvironmentVariable("QUORVEL_SMTP_PASSWORD")};
}

// An address no other test uses, so parallel tests never see each other's mail.
inline QString uniqueAddress(const QString& domain = QStringLiteral("example.org"))
{
    return QStringLiteral("u%1@%2").arg(QUuid::createUuid().toString(QUuid::Id128).left(16), domain);
}

// Writes the Mail settings into a settings file and makes it the session's.
inline void useMailSettings(const QString& iniPath, const MailServer& s)
{
    WriteIniStr(QStringLiteral("Mail"), QStringLiteral("Host"), s.host, iniPath);
    WriteIniStr(QStringLiteral("Mail"), QStringLiteral("Port"), QString::number(s.port), iniPath);
    WriteIniStr(QStringLiteral("Mail"), QStringLiteral("CAFile"), s.caFile, iniPath);
    session().IniName = iniPath;
}

// The sending account row of the current database.
inline void storeMailAccount(const MailAccount& a)
{
    DataCon->exec(QStringLiteral("DELETE FROM accounts_nofi"));
    DataCon->exec(QStringLiteral("INSERT INTO accounts_nofi (usernames, passwords) VALUES ($1, $2)"),
                  {a.usernames, a.passwords});
}

inline QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < in.size() && (in.at(i + 1) == '\r' || in.at(i + 1) == '\n')) { // soft line break
            i += (in.at(i + 1) == '\r' && i + 2 < in.size() && in.at(i + 2) == '\n') ? 2 : 1;
            continue;
        }
        bool ok = false;
        const int v = in.mid(i + 1, 2).toInt(&ok, 16);
        if (ok) {
            out += static_cast<char>(v);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

inline ReceivedMail parseMail(const QByteArray& raw)
{
    ReceivedMail m;
    QByteArray text = raw;
    text.replace("\r\n", "\n");
    const int split = text.indexOf("\n\n");
    const QByteArray head = split < 0 ? text : text.left(split);
    QByteArray body = split < 0 ? QByteArray() : text.mid(split + 2);

    QString lastName;
    for (const QByteArray& line : head.split('\n')) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lastName.isEmpty()) {
            m.headers[lastName] += QLatin1Char(' ') + QString::fromUtf8(line.trimmed());
            continue;
        }
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        lastName = QString::fromLatin1(line.left(colon)).trimmed().toLower();
        m.headers[lastName] = QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    m.envelopeFrom = m.headers.value(QStringLiteral("x-envelope-from"));
    for (const QString& a : m.headers.value(QStringLiteral("x-envelope-to")).split(QLatin1Char(',')))
        if (!a.trimmed().isEmpty())
            m.envelopeTo << a.trimmed();

    // One MIME part: when the message is multipart, take the part's own headers.
    const QString type = m.headers.value(QStringLiteral("content-type"));
    QString encoding = m.headers.value(QStringLiteral("content-transfer-encoding"));
    if (type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
        const int partHeadEnd = body.indexOf("\n\n");
        const QByteArray partHead = body.left(partHeadEnd);
        for (const QByteArray& line : partHead.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QString name = QString::fromLatin1(line.left(colon)).trimmed().toLower();
            m.headers[QStringLiteral("part-") + name] = QString::fromUtf8(line.mid(colon + 1).trimmed());
            if (name == QLatin1String("content-transfer-encoding"))
                encoding = QString::fromUtf8(line.mid(colon + 1).trimmed());
        }
        body = body.mid(partHeadEnd + 2);
        const int boundary = body.indexOf("\n--");
        if (boundary >= 0)
            body = body.left(boundary);
    }
    if (encoding.compare(QLatin1String("quoted-printable"), Qt::CaseInsensitive) == 0)
        body = decodeQuotedPrintable(body);
    else if (encoding.compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0)
        body = QByteArray::fromBase64(body);
    m.body = QString::fromUtf8(body);
    return m;
}

// Every stored mail whose envelope names `address`, oldest first.
inline QList<ReceivedMail> mailsTo(const QString& address)
{
    QList<ReceivedMail> out;
    const QDir dir(qEnvironmentVariable("QUORVEL_MAIL_DIR"));
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ReceivedMail m = parseMail(f.readAll());
        for (const QString& to : m.envelopeTo)
            if (to.compare(address, Qt::CaseInsensitive) == 0) {
                out << m;
                break;
            }
    }
    return out;
}

} // namespace quorvel::test
