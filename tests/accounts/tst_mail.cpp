// Outbound mail against the real test server over implicit TLS: what
// arrives, and how every kind of failure is reported after the after-send
// steps ran exactly once.
#include "DbFixture.h"
#include "Errors.h"
#include "Mail.h"
#include "MailError.h"
#include "MessageBoxes.h"
#include "ReceivedMails.h"
#include "Session.h"

#include <QApplication>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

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
} // namespace

class TestMail final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(mailServerConfigured(), "the test mail server is not running (scripts/mailserver)");
    }
    void cleanup() { Msg::clearTestHook(); }

    void mailArrives()
    {
        Mail mail;
        mail.account = testMailAccount();
        mail.setServer(testMailServer());
        const QString to = uniqueAddress();
        // Brackets, quotes and non-ASCII are sent unchanged.
        const QString body =
            QStringLiteral("This is your activation code for <O'Brien [Ñandú] 100%> account : [ 4711 ]");
        int after = 0;
        QCOMPARE(mail.Send(to, body, [&] { ++after; }), QString());
        QCOMPARE(after, 1);

        const QList<ReceivedMail> got = mailsTo(to);
        QCOMPARE(got.size(), 1);
        const ReceivedMail& m = got.first();
        QCOMPARE(m.headers.value("subject"), QStringLiteral("Quorvel"));
        QCOMPARE(m.envelopeTo, QStringList{to});
        QCOMPARE(m.envelopeFrom, testMailAccount().usernames);
        QVERIFY(m.headers.value("to").contains(to));
        QVERIFY(m.headers.value("from").contains(testMailAccount().usernames));
        const QString type = m.headers.value("part-content-type", m.headers.value("content-type"));
        QVERIFY2(type.contains("text/plain", Qt::CaseInsensitive) &&
                     type.contains("utf-8", Qt::CaseInsensitive),
                 qPrintable(type));
        QCOMPARE(m.body.trimmed(), body);
    }

    void refusedRecipientIsSkipped()
    {
        Mail mail;
        mail.account = testMailAccount();
        mail.setServer(testMailServer());
        const QString good = uniqueAddress();
        const QString refused = uniqueAddress(QStringLiteral("refused.example"));
        int after = 0;
        QCOMPARE(mail.Send(refused + QStringLiteral(", ") + good, QStringLiteral("line"), [&] { ++after; }),
                 QString());
        QCOMPARE(after, 1);
        QCOMPARE(mailsTo(good).size(), 1);
        QCOMPARE(mailsTo(good).first().envelopeTo, QStringList{good});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("expected"); // a piece of the error text
        QTest::newRow("unreachable") << "unreachable"
                                     << ""
                                     << "";
        QTest::newRow("wrong CA") << "wrongCA"
                                  << ""
                                  << "";
        QTest::newRow("system store only") << "noCA"
                                           << ""
                                           << "";
        QTest::newRow("missing CA file") << "missingCA"
                                         << ""
                                         << "CA file";
        QTest::newRow("refused login") << "badLogin"
                                       << ""
                                       << "Login denied";
        QTest::newRow("empty account") << "noAccount"
                                       << ""
                                       << "";
        QTest::newRow("refused recipient") << "ok"
                                           << "x@refused.example"
                                           << "";
        QTest::newRow("address with blank") << "ok"
                                            << "some one@example.org"
                                            << "Invalid e-mail address";
        QTest::newRow("address without @") << "ok"
                                           << "someone"
                                           << "Invalid e-mail address";
        QTest::newRow("header injection") << "ok"
                                          << "a@b.c\r\nBcc: x@y.z"
                                          << "Invalid e-mail address";
        QTest::newRow("no address") << "ok"
                                    << " , "
                                    << "No e-mail address";
        QTest::newRow("no host") << "noHost"
                                 << ""
                                 << "Mail/Host";
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, recipient);
        QFETCH(QString, expected);
        MailServer server = testMailServer();
        MailAccount account = testMailAccount();
        if (kind == "unreachable")
            server.port = closedPort();
        else if (kind == "wrongCA")
            server.caFile = QFileInfo(server.caFile).absolutePath() + QStringLiteral("/other-ca.pem");
        else if (kind == "noCA")
            server.caFile.clear();
        else if (kind == "missingCA")
            server.caFile += QStringLiteral(".missing");
        else if (kind == "badLogin")
            account.passwords = QStringLiteral("wrong ' password");
        else if (kind == "noAccount")
            account = MailAccount{};
        else if (kind == "noHost")
            server.host.clear();
        if (recipient.isEmpty())
            recipient = uniqueAddress();

        Mail mail;
        mail.account = account;
        mail.setServer(server);
        int after = 0;
        const QString error = mail.Send(recipient, QStringLiteral("line"), [&] { ++after; });
        QCOMPARE(after, 1);
        qInfo().noquote() << "error text:" << error;
        QVERIFY2(!error.isEmpty(), "the failure was reported as success");
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(!error.contains(testMailAccount().passwords));
        QVERIFY(mailsTo(recipient).isEmpty());
    }

    // A server that takes the connection and never answers costs the
    // time-out, not the window.
    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MailServer server = testMailServer();
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.serverPort();
        server.connectTimeoutSeconds = 2;
        server.timeoutSeconds = 2;
        Mail mail;
        mail.account = testMailAccount();
        mail.setServer(server);
        int after = 0;
        const QString error = mail.Send(uniqueAddress(), QStringLiteral("line"), [&] { ++after; });
        QCOMPARE(after, 1);
        QVERIFY(!error.isEmpty());
    }

    // The window's form: busy while sending, the error shown after the
    // after-send steps, and the later error wins.
    void sendFromShowsErrorAfterSteps()
    {
        MailServer server = testMailServer();
        server.port = closedPort();
        Mail mail;
        mail.account = testMailAccount();
        mail.setServer(server);
        QWidget window;
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        int after = 0;
        bool windowEnabledInSteps = false;
        mail.SendFrom(&window, uniqueAddress(), QStringLiteral("line"), [&] {
            ++after;
            windowEnabledInSteps = window.isEnabled();
            QVERIFY(Msg::takeShown().isEmpty());
        });
        QCOMPARE(after, 1);
        QVERIFY(windowEnabledInSteps);
        QVERIFY(window.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QCOMPARE(shown.first().title, QApplication::applicationName());
        QVERIFY(!shown.first().text.isEmpty());

        QCOMPARE(
            mail.Send(uniqueAddress(), QStringLiteral("line"), [] { throw DbError(QStringLiteral("boom")); }),
            QStringLiteral("boom"));
    }

    void settingsAndAccount()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        QCOMPARE(MailServer::fromSettings(ini).port, 465);
        QVERIFY(MailServer::fromSettings(ini).host.isEmpty());
        useMailSettings(ini, testMailServer());
        const MailServer read = MailServer::fromSettings(ini);
        QCOMPARE(read.host, testMailServer().host);
        QCOMPARE(read.port, testMailServer().port);
        QCOMPARE(read.caFile, testMailServer().caFile);

        DbFixture db;
        Mail mail;
        mail.LoadAccount();
        QCOMPARE(mail.account.usernames, QString());
        storeMailAccount(testMailAccount());
        mail.LoadAccount();
        QCOMPARE(mail.account.usernames, testMailAccount().usernames);
        QCOMPARE(mail.account.passwords, testMailAccount().passwords);

        // Without setServer the session's settings file is used.
        const QString to = uniqueAddress();
        QCOMPARE(mail.Send(to, QStringLiteral("via settings"), [] {}), QString());
        QCOMPARE(mailsTo(to).size(), 1);
    }
};

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
