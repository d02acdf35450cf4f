// Password recovery against the real database and the real mail server.
#include "Child.h"
#include "DbFixture.h"
#include "ForgotPass_form.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Passwords.h"
#include "ReceivedMails.h"
#include "Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

class TestRecovery final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DbFixture> db;
    std::unique_ptr<QTemporaryDir> dir;

    QString addUser(const QString& name, const QString& email, int active, const QString& password)
    {
        return DataCon
            ->exec(
                QStringLiteral("INSERT INTO end_user (usernames, passwords, email_address, activate_status) "
                               "VALUES ($1, $2, $3, $4) RETURNING end_userid"),
                {name, hashPassword(password), email, active})
            .text("end_userid");
    }
    QString storedPassword(const QString& id)
    {
        return DataCon->exec(QStringLiteral("SELECT passwords FROM end_user WHERE end_userid = $1"), {id})
            .text("passwords");
    }
    TForgotPass_forms* open()
    {
        TForgotPass_forms* f = showForm<TForgotPass_forms>();
        f->FormActivate();
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(mailServerConfigured(), "the test mail server is not running (scripts/mailserver)");
    }
    void init()
    {
        db = std::make_unique<DbFixture>();
        dir = std::make_unique<QTemporaryDir>();
        useMailSettings(dir->filePath(QStringLiteral("System_Control.ini")), testMailServer());
        storeMailAccount(testMailAccount());
        Msg::setAutoAnswer(true, QMessageBox::Ok);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        closeOpenDialogs();
        db.reset();
        dir.reset();
    }

    void enterCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("exact") << "O'Hara%Ñ" << true;
        QTest::newRow("surrounding blanks") << "  O'Hara%Ñ " << true;
        QTest::newRow("other case") << "o'hara%ñ" << false;
        QTest::newRow("wildcard is no wildcard") << "O'Hara%" << false;
        QTest::newRow("not activated") << "newbie" << false;
        QTest::newRow("unknown") << "nobody" << false;
    }
    void enterCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        addUser(QStringLiteral("O'Hara%Ñ"), uniqueAddress(), 1, QStringLiteral("old"));
        addUser(QStringLiteral("newbie"), uniqueAddress(), 0, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        child<QLineEdit>(f, "sEdit1")->insert(typed); // keyClicks knows no non-ASCII keys
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        QCOMPARE(child<QPushButton>(f, "sButton1")->isEnabled(), enabled);
        // Any edit asks for Enter again.
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_End);
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Space);
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(Msg::takeShown().isEmpty());
        f->close();
    }

    // A load that fails shows its error once; the activation that the
    // closing error box causes does not bring the box straight back.
    void failedLoadShowsOnce()
    {
        db->run(QStringLiteral("ALTER TABLE accounts_nofi RENAME TO accounts_gone"));
        auto* f = new TForgotPass_forms;
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->FormActivate();
        QCOMPARE(Msg::takeShown().size(), 1);
        f->FormActivate();
        QCOMPARE(Msg::takeShown().size(), 0);
        db->run(QStringLiteral("ALTER TABLE accounts_gone RENAME TO accounts_nofi"));
        f->FormActivate();
        QCOMPARE(Msg::takeShown().size(), 0);
        QCOMPARE(f->mail.account.usernames, testMailAccount().usernames);
        f->close();
    }

    void newPasswordIsMailedAndStored()
    {
        const QString email = uniqueAddress();
        const QString id = addUser(QStringLiteral("O'Hara%Ñ"), email, 1, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        child<QLineEdit>(f, "sEdit1")->insert(QStringLiteral(" O'Hara%Ñ "));
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(!f || !f->isVisible());

        const QList<ReceivedMail> mails = mailsTo(email);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first().headers.value("subject"), QStringLiteral("Quorvel"));
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("^This is your new password \\[ (\\S{10}) \\] for your username : "
                               "\\[ O'Hara%Ñ \\]$"))
                .match(mails.first().body.trimmed());
        QVERIFY2(m.hasMatch(), qPrintable(mails.first().body));
        const QString stored = storedPassword(id);
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(m.captured(1), stored));
        QVERIFY(!verifyPassword(QStringLiteral("old"), stored));
    }

    // The new password is stored and the window closed before the mail's
    // error is shown.
    void mailFailure()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        MailServer dead = testMailServer();
        dead.port = probe.serverPort();
        probe.close();
        useMailSettings(session().IniName, dead);

        const QString id = addUser(QStringLiteral("rosa"), uniqueAddress(), 1, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        QTest::keyClicks(child<QLineEdit>(f, "sEdit1"), QStringLiteral("rosa"));
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        f->onSendClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY(!shown.first().text.isEmpty());
        QVERIFY(!f || !f->isVisible());
        QVERIFY(!verifyPassword(QStringLiteral("old"), storedPassword(id)));
    }

    // A server error on the after-send update: the window stays, the
    // password stays, and the server's text is shown.
    void updateRefused()
    {
        const QString email = uniqueAddress();
        const QString id = addUser(QStringLiteral("rosa"), email, 1, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        QTest::keyClicks(child<QLineEdit>(f, "sEdit1"), QStringLiteral("rosa"));
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        db->run(QStringLiteral(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'no password changes today'; END $$;"
            "CREATE TRIGGER refuse BEFORE UPDATE ON end_user FOR EACH ROW EXECUTE FUNCTION refuse();"));
        f->onSendClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QStringLiteral("no password changes today")),
                 qPrintable(shown.first().text));
        QVERIFY(f && f->isVisible());
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(verifyPassword(QStringLiteral("old"), storedPassword(id)));
        QCOMPARE(mailsTo(email).size(), 1);
        f->close();
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
