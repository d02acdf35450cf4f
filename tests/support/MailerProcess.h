#pragma once

// Running the real mail service (bin/quorvel_mailer) against a test database
// and the test mail server. Header-only, like ReceivedMails.h.

#include "DbFixture.h"
#include "IniFiles.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QUuid>

namespace quorvel::test {

inline QString mailerBinary()
{
    return binDir() + QStringLiteral("/quorvel_mailer");
}

// Gives the database's mail login a fresh password (as the administrator
// would) and writes a settings file for it and the test mail server, readable
// by its owner only. `extra` entries go in as well (e.g. Retry pacing).
inline QString writeMailerIni(const DbFixture& db, const QString& path, const QList<IniEntry>& extra = {})
{
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    const QString login =
        db.data()->exec(QStringLiteral("SELECT quorvel_role('mailer') AS r")).text(QStringLiteral("r"));
    const QString alter = db.data()
                              ->exec(QStringLiteral("SELECT format('ALTER ROLE %I PASSWORD %L', $1::text, "
                                                    "$2::text) AS s"),
                                     {login, password})
                              .text(QStringLiteral("s"));
    db.data()->exec(alter);
    const ConnectionSettings s = db.settings();
    const QString d = QStringLiteral("Database");
    const QString m = QStringLiteral("Mail");
    QList<IniEntry> entries = {
        {d, QStringLiteral("Server"), s.server},
        {d, QStringLiteral("Port"), QString::number(s.port)},
        {d, QStringLiteral("Database"), s.database},
        {d, QStringLiteral("User"), login},
        {d, QStringLiteral("Password"), password},
        {m, QStringLiteral("Host"), qEnvironmentVariable("QUORVEL_SMTP_HOST")},
        {m, QStringLiteral("Port"), qEnvironmentVariable("QUORVEL_SMTP_PORT")},
        {m, QStringLiteral("CAFile"), qEnvironmentVariable("QUORVEL_SMTP_CAFILE")},
    };
    entries << extra;
    QFile::remove(path);
    WriteIniEntries(entries, path);
    return path;
}

struct MailerRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

// One pass of the service over what is due (--once).
inline MailerRun runMailerOnce(const QString& ini,
                               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(mailerBinary(), {QStringLiteral("--ini"), ini, QStringLiteral("--once")});
    MailerRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.output = QStringLiteral("quorvel_mailer did not finish");
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace quorvel::test
