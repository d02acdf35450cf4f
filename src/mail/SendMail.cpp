#include "SendMail.h"

#include "IniFiles.h"
#include "MailError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace quorvel {
namespace {

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); } // says QUIT when connected
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using ListPtr = std::unique_ptr<curl_slist, CurlDeleter>;

void ensureCurl()
{
    static std::once_flag once;
    static CURLcode rc = CURLE_OK;
    std::call_once(once, [] { rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (rc != CURLE_OK)
        throw MailError(QString::fromUtf8(curl_easy_strerror(rc)));
}

void append(ListPtr& list, const QByteArray& item)
{
    curl_slist* grown = curl_slist_append(list.get(), item.constData());
    if (!grown)
        throw MailError(QStringLiteral("Out of memory while preparing the mail."));
    list.release();
    list.reset(grown);
}

struct Upload
{
    const QByteArray& data;
    qsizetype pos;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), u->data.size() - u->pos);
    std::memcpy(buffer, u->data.constData() + u->pos, static_cast<size_t>(n));
    u->pos += n;
    return static_cast<size_t>(n);
}

// Quoted-printable (RFC 2045) of one line: lines of at most 76 characters
// with soft breaks.
QByteArray quotedPrintable(const QByteArray& in)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int lineLength = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in.at(i));
        const bool last = i + 1 == in.size();
        QByteArray piece;
        if ((b >= 33 && b <= 126 && b != '=') || (b == ' ' && !last))
            piece = QByteArray(1, static_cast<char>(b));
        else
            piece = QByteArray{"="} + hex[b >> 4] + hex[b & 0xF];
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += static_cast<int>(piece.size());
    }
    return out;
}

bool hasControlCharacters(const QString& s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// A subject is one header line: plain ASCII as it is, anything else as one
// RFC 2047 encoded word (a short subject fits in one).
QByteArray subjectHeader(const QString& subject)
{
    const QByteArray utf8 = subject.toUtf8();
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (ascii)
        return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

void check(CURLcode rc, const char* errorBuffer)
{
    if (rc == CURLE_OK)
        return;
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    throw MailError(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail);
}

template <typename T> void setopt(CURL* c, CURLoption option, T value)
{
    const CURLcode rc = curl_easy_setopt(c, option, value);
    if (rc != CURLE_OK)
        throw MailError(QString::fromUtf8(curl_easy_strerror(rc)));
}

QByteArray serverUrl(const MailServer& server)
{
    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("smtps://%1:%2").arg(host).arg(server.port).toUtf8();
}

} // namespace

MailServer MailServer::fromSettings(const QString& iniPath)
{
    MailServer s;
    s.host = ReadIniString(QStringLiteral("Mail"), QStringLiteral("Host"), iniPath).trimmed();
    const int port = ReadIniInteger(QStringLiteral("Mail"), QStringLiteral("Port"), 465, iniPath);
    s.port = (port > 0 && port <= 65535) ? port : 465;
    s.caFile = ReadIniString(QStringLiteral("Mail"), QStringLiteral("CAFile"), iniPath).trimmed();
    return s;
}

QStringList recipientAddresses(const QString& recipients)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression address(QStringLiteral("^[^\\s@<>\"]+@[^\\s@<>\"]+$"));
    QStringList out;
    for (const QString& part : recipients.split(separators)) {
        const QString a = part.trimmed();
        if (a.isEmpty())
            continue;
        if (hasControlCharacters(a) || !address.match(a).hasMatch())
            throw MailError(QStringLiteral("Invalid e-mail address: \"%1\"").arg(a));
        out << a;
    }
    if (out.isEmpty())
        throw MailError(QStringLiteral("No e-mail address to send to."));
    return out;
}

void sendMail(const MailServer& server, const MailAccount& account, const MailMessage& message)
{
    if (server.host.trimmed().isEmpty())
        throw MailError(QStringLiteral("No mail server is set (setting Mail/Host)."));
    if (!server.caFile.isEmpty() && !QFileInfo(server.caFile).isReadable())
        throw MailError(
            QStringLiteral("The CA file of the mail server cannot be read: %1").arg(server.caFile));
    const QStringList to = recipientAddresses(message.recipients);
    if (hasControlCharacters(message.subject))
        throw MailError(
            QStringLiteral("The mail's subject holds a line break or another control character."));
    if (hasControlCharacters(account.usernames))
        throw MailError(QStringLiteral("The mail account's user name is not usable."));

    ensureCurl();
    CurlPtr curl(curl_easy_init());
    if (!curl)
        throw MailError(QStringLiteral("The mail library could not start."));
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    const QByteArray url = serverUrl(server);
    const QByteArray user = account.usernames.toUtf8();
    const QByteArray password = account.passwords.toUtf8();
    const QByteArray from = '<' + user + '>';
    const QByteArray caFile = QFile::encodeName(server.caFile);

    setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    setopt(c, CURLOPT_NOSIGNAL, 1L);
    setopt(c, CURLOPT_URL, url.constData());
    setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        // The extra CA joins the system's store instead of replacing it.
        setopt(c, CURLOPT_CAINFO, caFile.constData());
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const char* systemPath = (info && info->capath) ? info->capath : "/etc/ssl/certs";
        setopt(c, CURLOPT_CAPATH, systemPath);
    }
    setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connectTimeoutSeconds));
    setopt(c, CURLOPT_TIMEOUT, static_cast<long>(server.timeoutSeconds));
    setopt(c, CURLOPT_USERNAME, user.constData());
    setopt(c, CURLOPT_PASSWORD, password.constData());
    setopt(c, CURLOPT_MAIL_FROM, from.constData());

    ListPtr rcpt;
    for (const QString& a : to)
        append(rcpt, '<' + a.toUtf8() + '>');
    setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    // Go on past a refused recipient (libcurl before 8.2.0 spells it with three L's).
#if LIBCURL_VERSION_NUM >= 0x080200
    setopt(c, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
    setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif

    // One text/plain part in UTF-8; quoted-printable keeps every line short
    // and 7-bit whatever the body holds.
    QByteArray upload;
    upload += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    upload += "From: " + from + "\r\n";
    upload += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    upload += "Subject: " + subjectHeader(message.subject) + "\r\n";
    upload += "MIME-Version: 1.0\r\n";
    upload += "Content-Type: text/plain; charset=UTF-8\r\n";
    upload += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    upload += quotedPrintable(message.body.toUtf8()) + "\r\n";
    Upload source{upload, 0};
    setopt(c, CURLOPT_UPLOAD, 1L);
    setopt(c, CURLOPT_READFUNCTION, &readUpload);
    setopt(c, CURLOPT_READDATA, &source);
    setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.size()));

    const CURLcode rc = curl_easy_perform(c);
    // Disconnect (QUIT) while the lists and the message still exist.
    curl.reset();
    check(rc, errorBuffer);
}

} // namespace quorvel
