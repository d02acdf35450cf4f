// The mail service (bin/quorvel_mailer) against a real database and the
// real test mail server: queued mail arrives, the client's logins never see
// a code, a password or the mail account, a refused send stays queued and is
// retried, and the running service sends on notice and stops cleanly.
#include "DbFixture.h"
#include "Errors.h"
#include "MailerProcess.h"
#include "MailerSettings.h"
#include "ReceivedMails.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A port on which nothing listens.
int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// Gives a login of the register a password, as the administrator does.
void setPassword(const DbFixture& db, const QString& login, const QString& password)
{
    const QString alter =
        db.data()
            ->exec(QStringLiteral("SELECT format('ALTER ROLE %I PASSWORD %L', $1::text, $2::text) AS s"),
                   {login, password})
            .text(QStringLiteral("s"));
    db.data()->exec(alter);
}

QString roleOf(const DbFixture& db, const QString& suffix)
{
    return db.data()
        ->exec(QStringLiteral("SELECT quorvel_role($1) AS r"), {suffix})
        .text(QStringLiteral("r"));
}

// A connection as a login of the register, as a client (or psql) makes it.
std::unique_ptr<TDataCon> connectAs(const DbFixture& db, const QString& login, const QString& password)
{
    ConnectionSettings s = db.settings();
    s.user = login;
    s.password = password;
    s.passwordIsUtf8 = true;
    auto c = std::make_unique<TDataCon>();
    c->connectTo(s);
    return c;
}

// The sign-in login, which every desktop's settings file holds.
std::unique_ptr<TDataCon> connectSignIn(const DbFixture& db)
{
    const QString password = QStringLiteral("Sign-In-Pa55");
    setPassword(db, roleOf(db, QStringLiteral("signin")), password);
    return connectAs(db, roleOf(db, QStringLiteral("signin")), password);
}

void storeAccount(const DbFixture& db, const MailAccount& a)
{
    db.data()->exec(QStringLiteral("DELETE FROM accounts_nofi"));
    db.data()->exec(QStringLiteral("INSERT INTO accounts_nofi (usernames, passwords) VALUES ($1, $2)"),
                    {a.usernames, a.passwords});
}

QString addOffice(const DbFixture& db)
{
    return db.data()
        ->exec(QStringLiteral("INSERT INTO offices (off_name, oper_res) VALUES ('Mail Office', 0) "
                              "RETURNING officeid"))
        .text(QStringLiteral("officeid"));
}

// Signs up through the sign-in login, as the client does; returns the id.
QString signUp(TDataCon& signin, const QString& username, const QString& email, const QString& officeid,
               const QString& password)
{
    return signin
        .exec(QStringLiteral("SELECT quorvel_sign_up('Ann', 'Lee', $1, $2, 'Clerk', $3, $4) AS id"),
              {username, signin.passwordVerifier(password, username), officeid, email})
        .text(QStringLiteral("id"));
}

QString queueMail(const DbFixture& db, const QString& to, const QString& body)
{
    db.data()->exec(QStringLiteral("SELECT quorvel_queue_mail($1, $2)"), {to, body});
    return db.data()
        ->exec(QStringLiteral("SELECT max(mail_id) AS id FROM mail_outbox WHERE recipient = $1"), {to})
        .text(QStringLiteral("id"));
}

struct OutboxRow
{
    bool sent = false;
    int attempts = -1;
    QString lastError;
    double dueInSeconds = 0;
};

OutboxRow outboxRow(const DbFixture& db, const QString& id)
{
    const DbResult r = db.data()->exec(
        QStringLiteral(
            "SELECT sent_at IS NOT NULL AS sent, attempts, last_error, "
            "extract(epoch FROM next_try_at - now())::float8 AS due FROM mail_outbox WHERE mail_id = $1"),
        {id});
    return {r.text(QStringLiteral("sent")) == QLatin1String("t"),
            static_cast<int>(r.integer(QStringLiteral("attempts"))), r.text(QStringLiteral("last_error")),
            r.dbl(QStringLiteral("due"))};
}

// The one part of a mailed line between "[ " and " ]" after `label`.
QString mailedValue(const QString& address, const QString& label)
{
    const QList<ReceivedMail> mails = mailsTo(address);
    if (mails.size() != 1)
        return QStringLiteral("<%1 mails>").arg(mails.size());
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("[^\\[]*\\[ ([^ ]+) \\]"));
    const QRegularExpressionMatch m = re.match(mails.first().body);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no match in \"%1\">").arg(mails.first().body);
}

// The SQLSTATE of a statement's failure, empty when it ran.
QString refusal(TDataCon& c, const QString& sql)
{
    try {
        c.exec(sql);
    } catch (const DbError& e) {
        return e.sqlState();
    }
    return {};
}

} // namespace

class TestMailer final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString ini(const DbFixture& db, const QList<IniEntry>& extra = {})
    {
        return writeMailerIni(db, m_dir.filePath(QStringLiteral("mailer-%1.ini").arg(db.name())), extra);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(mailServerConfigured(), "the test mail server is not running (scripts/mailserver)");
        QVERIFY2(QFileInfo(mailerBinary()).isExecutable(), qPrintable(mailerBinary()));
        QVERIFY(m_dir.isValid());
    }

    // A sign-up's code and a recovery's new password travel from the
    // database through the service to the mailbox, and they work there.
    void codeAndPasswordArrive()
    {
        DbFixture db;
        storeAccount(db, testMailAccount());
        const QString office = addOffice(db);
        const std::unique_ptr<TDataCon> signin = connectSignIn(db);
        const QString email = uniqueAddress();
        const QString user = QStringLiteral("ann") + email.left(8);
        const QString id = signUp(*signin, user, email, office, QStringLiteral("Start-Pa55"));
        const QString mailerIni = ini(db);

        const MailerRun first = runMailerOnce(mailerIni);
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        const QString code = mailedValue(email, QStringLiteral("activation code for <") + user);
        QCOMPARE(code,
                 db.data()
                     ->exec(QStringLiteral("SELECT email_code FROM end_user WHERE end_userid = $1"), {id})
                     .text(QStringLiteral("email_code")));
        const ReceivedMail mail = mailsTo(email).first();
        QCOMPARE(mail.headers.value(QStringLiteral("subject")), QStringLiteral("Quorvel"));
        QCOMPARE(mail.envelopeFrom, testMailAccount().usernames);
        QVERIFY2(!first.output.contains(QLatin1String("activation code")), qPrintable(first.output));

        // The mailed code is the one that activates the account.
        QCOMPARE(
            signin->exec(QStringLiteral("SELECT quorvel_activate($1, $2, $3) AS ok"), {user, email, code})
                .text(QStringLiteral("ok")),
            QStringLiteral("t"));
        QCOMPARE(signin->exec(QStringLiteral("SELECT quorvel_recover($1) AS ok"), {user})
                     .text(QStringLiteral("ok")),
                 QStringLiteral("t"));
        const MailerRun second = runMailerOnce(mailerIni);
        QVERIFY2(second.exitCode == 0, qPrintable(second.output));
        QTRY_COMPARE(mailsTo(email).size(), 2);
        const QList<ReceivedMail> both = mailsTo(email);
        const QRegularExpression recovered(
            QStringLiteral("new password \\[ (\\S+) \\] for your username : \\[ ") +
            QRegularExpression::escape(user) + QStringLiteral(" \\]"));
        QString password;
        for (const ReceivedMail& m : both)
            if (recovered.match(m.body).hasMatch())
                password = recovered.match(m.body).captured(1);
        QVERIFY2(!password.isEmpty(), qPrintable(both.last().body));
        QVERIFY2(!second.output.contains(password), qPrintable(second.output));

        // The mailed password is the login's; the chosen one no longer is.
        const QString login = signin->exec(QStringLiteral("SELECT quorvel_login_of($1) AS l"), {user})
                                  .text(QStringLiteral("l"));
        QCOMPARE(connectAs(db, login, password)
                     ->exec(QStringLiteral("SELECT session_user AS u"))
                     .text(QStringLiteral("u")),
                 login);
        QVERIFY_THROWS_EXCEPTION(DbError, connectAs(db, login, QStringLiteral("Start-Pa55")));

        const DbResult rows = db.data()->exec(
            QStringLiteral("SELECT count(*) FILTER (WHERE sent_at IS NOT NULL AND attempts = 0) AS sent, "
                           "count(*) AS total FROM mail_outbox"));
        QCOMPARE(rows.text(QStringLiteral("total")), QStringLiteral("2"));
        QCOMPARE(rows.text(QStringLiteral("sent")), QStringLiteral("2"));
    }

    // Neither the sign-in login of every settings file nor a new account's
    // own login reaches a code, a queued mail or the mail account, nor can
    // they queue or re-send mail.
    void clientsNeverSeeMail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("activation codes") << "SELECT email_code FROM end_user";
        QTest::newRow("queued mail") << "SELECT body FROM mail_outbox";
        QTest::newRow("mail account") << "SELECT passwords FROM accounts_nofi";
        QTest::newRow("queue a mail")
            << "INSERT INTO mail_outbox (recipient, body) VALUES ('x@example.org', 'x')";
        QTest::newRow("queue through the function") << "SELECT quorvel_queue_mail('x@example.org', 'x')";
        QTest::newRow("send again") << "UPDATE mail_outbox SET sent_at = NULL";
        QTest::newRow("change the account") << "UPDATE accounts_nofi SET usernames = 'x@example.org'";
    }
    void clientsNeverSeeMail()
    {
        QFETCH(QString, sql);
        DbFixture db;
        storeAccount(db, testMailAccount());
        const std::unique_ptr<TDataCon> signin = connectSignIn(db);
        const QString email = uniqueAddress();
        const QString user = QStringLiteral("bob") + email.left(8);
        signUp(*signin, user, email, addOffice(db), QStringLiteral("Own-Pa55"));
        const QString login = signin->exec(QStringLiteral("SELECT quorvel_login_of($1) AS l"), {user})
                                  .text(QStringLiteral("l"));
        const std::unique_ptr<TDataCon> own = connectAs(db, login, QStringLiteral("Own-Pa55"));

        QCOMPARE(refusal(*signin, sql), QStringLiteral("42501"));
        QCOMPARE(refusal(*own, sql), QStringLiteral("42501"));
        // The mail login reads what it sends and nothing of the accounts.
        const QString mailerPassword = QStringLiteral("Mailer-Pa55");
        setPassword(db, roleOf(db, QStringLiteral("mailer")), mailerPassword);
        const std::unique_ptr<TDataCon> mailer =
            connectAs(db, roleOf(db, QStringLiteral("mailer")), mailerPassword);
        QCOMPARE(refusal(*mailer, QStringLiteral("SELECT email_code FROM end_user")),
                 QStringLiteral("42501"));
        QCOMPARE(refusal(*mailer, QStringLiteral("SELECT body FROM mail_outbox")), QString());
        const DbResult queued = db.data()->exec(QStringLiteral("SELECT count(*) AS n FROM mail_outbox"));
        QCOMPARE(queued.text(QStringLiteral("n")), QStringLiteral("1"));
    }

    // A mail the server refuses, or cannot take, stays queued with the
    // attempt, the error and a pause; once the fault is gone it is sent, once.
    void refusedSendIsRetried_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected"); // a piece of the stored error
        QTest::newRow("wrong mail password") << "password"
                                             << "Login denied";
        QTest::newRow("mail server down") << "server"
                                          << "";
    }
    void refusedSendIsRetried()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        DbFixture db;
        MailAccount account = testMailAccount();
        if (fault == QLatin1String("password"))
            account.passwords = QStringLiteral("not the password");
        storeAccount(db, account);
        const QString mailerIni = ini(db);
        if (fault == QLatin1String("server"))
            WriteIniStr(QStringLiteral("Mail"), QStringLiteral("Port"), QString::number(closedPort()),
                        mailerIni);
        const QString to = uniqueAddress();
        const QString id = queueMail(db, to, QStringLiteral("Retry me [ 4711 ]"));

        MailerRun run = runMailerOnce(mailerIni);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        OutboxRow row = outboxRow(db, id);
        QVERIFY(!row.sent);
        QCOMPARE(row.attempts, 1);
        QVERIFY2(!row.lastError.isEmpty() && row.lastError.contains(expected), qPrintable(row.lastError));
        QVERIFY2(row.dueInSeconds > 20 && row.dueInSeconds <= 30,
                 qPrintable(QString::number(row.dueInSeconds)));
        QVERIFY(!run.output.contains(QLatin1String("4711")));
        QVERIFY(mailsTo(to).isEmpty());

        // Fixed, but not yet due: the pause holds.
        storeAccount(db, testMailAccount());
        WriteIniStr(QStringLiteral("Mail"), QStringLiteral("Port"), qEnvironmentVariable("QUORVEL_SMTP_PORT"),
                    mailerIni);
        run = runMailerOnce(mailerIni);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(!outboxRow(db, id).sent);

        db.data()->exec(QStringLiteral("UPDATE mail_outbox SET next_try_at = now() WHERE mail_id = $1"),
                        {id});
        run = runMailerOnce(mailerIni);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        row = outboxRow(db, id);
        QVERIFY(row.sent);
        QCOMPARE(row.attempts, 1);
        QVERIFY(row.lastError.isEmpty());
        QCOMPARE(mailsTo(to).size(), 1);
        QCOMPARE(mailsTo(to).first().body.trimmed(), QStringLiteral("Retry me [ 4711 ]"));
    }

    // The running service: a queued mail goes out on its notice (long before
    // the minute's poll), a refused one is retried on its own after the
    // pause, a lost session is made again, and SIGTERM ends the service cleanly.
    void runningServiceSendsRetriesAndReconnects()
    {
        DbFixture db;
        storeAccount(db, testMailAccount());
        const QString mailerIni =
            ini(db, {{QStringLiteral("Retry"), QStringLiteral("FirstSeconds"), QStringLiteral("1")},
                     {QStringLiteral("Retry"), QStringLiteral("MaxSeconds"), QStringLiteral("2")}});
        QProcess service;
        service.setProcessChannelMode(QProcess::MergedChannels);
        service.start(mailerBinary(), {QStringLiteral("--ini"), mailerIni});
        QVERIFY(service.waitForStarted());
        QString output;
        const auto read = [&] {
            output += QString::fromUtf8(service.readAll());
            return output;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(read().contains(QLatin1String("Sending the outbox")), qPrintable(output),
                                  20000);
        // Past its first pass, which would otherwise find the mail itself.
        QTest::qWait(500);

        const QString first = uniqueAddress();
        const QString firstId = queueMail(db, first, QStringLiteral("On notice [ 1234 ]"));
        QTRY_VERIFY2_WITH_TIMEOUT(mailsTo(first).size() == 1, qPrintable(read()), 20000);
        // Marked sent a moment after the server took it; until then the
        // pass might take the next mail with the account it has read.
        QTRY_VERIFY2_WITH_TIMEOUT(outboxRow(db, firstId).sent, qPrintable(read()), 20000);

        storeAccount(db, {testMailAccount().usernames, QStringLiteral("not the password")});
        const QString second = uniqueAddress();
        const QString id = queueMail(db, second, QStringLiteral("After a refusal [ 5678 ]"));
        QTRY_VERIFY2_WITH_TIMEOUT(outboxRow(db, id).attempts >= 1, qPrintable(read()), 20000);
        QVERIFY(mailsTo(second).isEmpty());
        storeAccount(db, testMailAccount()); // no notice: the retry pause wakes the service
        QTRY_VERIFY2_WITH_TIMEOUT(outboxRow(db, id).sent, qPrintable(read()), 20000);
        QCOMPARE(mailsTo(second).size(), 1);

        // The session ends under the service (a database restart, an
        // administrator): every time, the next mail still goes out in seconds.
        for (int loss = 1; loss <= 2; ++loss) {
            const QString ended =
                db.data()
                    ->exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) AS n "
                                          "FROM pg_stat_activity WHERE usename = "
                                          "quorvel_role('mailer') AND datname = current_database()"))
                    .text(QStringLiteral("n"));
            QCOMPARE(ended, QStringLiteral("1"));
            const QString to = uniqueAddress();
            const QString lossId = queueMail(db, to, QStringLiteral("After a lost session"));
            QTRY_VERIFY2_WITH_TIMEOUT(outboxRow(db, lossId).sent, qPrintable(read()), 20000);
            QCOMPARE(mailsTo(to).size(), 1);
        }

        service.terminate();
        QVERIFY(service.waitForFinished(20000));
        read();
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QVERIFY2(service.exitCode() == 0, qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("1234")) && !output.contains(QLatin1String("5678")),
                 qPrintable(output));
    }

    // The settings file holds the mail login's password in plain text.
    void sharedSettingsFileIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("group may read") << 0640;
        QTest::newRow("anyone may read") << 0644;
        QTest::newRow("group may write") << 0620;
    }
    void sharedSettingsFileIsRefused()
    {
        QFETCH(int, mode);
        DbFixture db;
        storeAccount(db, testMailAccount());
        const QString mailerIni = ini(db);
        const QString to = uniqueAddress();
        const QString id = queueMail(db, to, QStringLiteral("Not from a shared file"));
        QFile::Permissions p;
        if (mode & 0400)
            p |= QFile::ReadOwner;
        if (mode & 0200)
            p |= QFile::WriteOwner;
        if (mode & 0040)
            p |= QFile::ReadGroup;
        if (mode & 0020)
            p |= QFile::WriteGroup;
        if (mode & 0004)
            p |= QFile::ReadOther;
        QVERIFY(QFile::setPermissions(mailerIni, p));

        const MailerRun run = runMailerOnce(mailerIni);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QLatin1String("chmod 600")), qPrintable(run.output));
        QVERIFY(!outboxRow(db, id).sent);
        QCOMPARE(outboxRow(db, id).attempts, 0);
    }

    // Under systemd the file is a credential: root's, read-only, and opened
    // to the service's user by an ACL, which shows as group bits.
    void systemdCredentialIsTaken()
    {
        DbFixture db;
        storeAccount(db, testMailAccount());
        QTemporaryDir credentials;
        const QString mailerIni = ini(db);
        const QString credential = credentials.filePath(QStringLiteral("mailer.ini"));
        QVERIFY(QFile::copy(mailerIni, credential));
        QVERIFY(QFile::setPermissions(credential, QFile::ReadOwner | QFile::ReadGroup));
        const QString to = uniqueAddress();
        const QString id = queueMail(db, to, QStringLiteral("Through a credential"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), credentials.path());
        const MailerRun run = runMailerOnce(credential, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(outboxRow(db, id).sent);
        QCOMPARE(mailsTo(to).size(), 1);
    }

    void retryPauseGrows_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("pause");
        QTest::newRow("first failure") << 30 << 3600 << 1 << 30;
        QTest::newRow("second") << 30 << 3600 << 2 << 60;
        QTest::newRow("third") << 30 << 3600 << 3 << 120;
        QTest::newRow("seventh") << 30 << 3600 << 7 << 1920;
        QTest::newRow("eighth reaches the hour") << 30 << 3600 << 8 << 3600;
        QTest::newRow("thousandth stays at the hour") << 30 << 3600 << 1000 << 3600;
        QTest::newRow("short pacing") << 1 << 2 << 5 << 2;
    }
    void retryPauseGrows()
    {
        QFETCH(int, first);
        QFETCH(int, longest);
        QFETCH(int, attempts);
        QFETCH(int, pause);
        MailerSettings s;
        s.retryFirstSeconds = first;
        s.retryMaxSeconds = longest;
        QCOMPARE(s.retryDelaySeconds(attempts), pause);
    }
};

QTEST_MAIN(TestMailer)
#include "tst_mailer.moc"
