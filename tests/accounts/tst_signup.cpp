// Sign-up and activation against the real database and the real mail server.
#include "Activation_form.h"
#include "Child.h"
#include "DbFixture.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Passwords.h"
#include "ReceivedMails.h"
#include "Session.h"
#include "Signup_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {
QString codeFromMail(const QString& address)
{
    const QList<ReceivedMail> mails = mailsTo(address);
    if (mails.size() != 1)
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("account : \\[ (\\d+) \\]")).match(mails.first().body);
    return m.captured(1);
}

int countUsers()
{
    return int(DataCon->exec(QStringLiteral("SELECT count(*) AS n FROM end_user")).integer("n"));
}
} // namespace

class TestSignup final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DbFixture> db;
    std::unique_ptr<QTemporaryDir> dir;
    QString budgetId;

    TSignup_forms* openSignup()
    {
        TSignup_forms* f = showForm<TSignup_forms>();
        f->FormActivate();
        return f;
    }

    // Fills every input with valid values and picks the budget office.
    void fill(TSignup_forms* f, const QString& user, const QString& email)
    {
        child<QLineEdit>(f, "sEdit1")->setText(QStringLiteral("Maria"));
        child<QLineEdit>(f, "sEdit2")->setText(QStringLiteral("Dela Cruz"));
        child<QLineEdit>(f, "sEdit3")->setText(user);
        child<QLineEdit>(f, "sEdit4")->setText(QStringLiteral("pa'ss Ñ%"));
        child<QLineEdit>(f, "sEdit5")->setText(QStringLiteral("Clerk"));
        child<QComboBox>(f, "sComboBox1")
            ->setCurrentIndex(child<QComboBox>(f, "sComboBox1")->findText(QStringLiteral("BUDGET OFFICE")));
        f->onOfficeChosen();
        child<QLineEdit>(f, "sEdit6")->setText(email);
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
        db->run(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) VALUES "
                               "('Budget Office', 2, 0), ('accounting office', 3, 0), ('Zeta ', 0, 1);"
                               "INSERT INTO end_user (usernames, passwords, email_address, activate_status) "
                               "VALUES ('admin', 'x', 'admin@example.org', 1);"));
        budgetId =
            DataCon->exec(QStringLiteral("SELECT officeid FROM offices WHERE off_name = 'Budget Office'"))
                .text("officeid");
        Msg::setAutoAnswer(true, QMessageBox::Ok);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        closeOpenDialogs();
        db.reset();
        dir.reset();
    }

    void passwordShowsStars()
    {
        QPointer<TSignup_forms> f = openSignup();
        child<QLineEdit>(f, "sEdit4")->setText(QStringLiteral("pa'ss"));
        QCOMPARE(child<QLineEdit>(f, "sEdit4")->displayText(), QStringLiteral("*****"));
    }

    void officeList()
    {
        QPointer<TSignup_forms> f = showForm<TSignup_forms>();
        // Becoming the active window loads the list and the mail account.
        QVERIFY(QTest::qWaitForWindowActive(f));
        QStringList items;
        for (int i = 0; i < child<QComboBox>(f, "sComboBox1")->count(); ++i)
            items << child<QComboBox>(f, "sComboBox1")->itemText(i);
        QCOMPARE(items, (QStringList{"ACCOUNTING OFFICE", "BUDGET OFFICE", "ZETA "}));
        QCOMPARE(f->mail.account.usernames, testMailAccount().usernames);
        QCOMPARE(child<QPushButton>(f, "sButton1")->isEnabled(), true);

        child<QComboBox>(f, "sComboBox1")->setCurrentIndex(1);
        f->onOfficeChosen();
        QCOMPARE(f->officeid, budgetId);
        // Typed keys do not pick another office.
        QTest::keyClicks(child<QComboBox>(f, "sComboBox1"), QStringLiteral("az"));
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentIndex(), 1);
        // A new load keeps the pick.
        f->FormActivate();
        QCOMPARE(child<QComboBox>(f, "sComboBox1")->currentText(), QStringLiteral("BUDGET OFFICE"));
        f->close();
    }

    void userNameCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("other case") << "Admin" << false;
        // LIKE wildcards typed in a name are the characters themselves.
        QTest::newRow("underscore is no wildcard") << "a_min" << true;
        QTest::newRow("percent is no wildcard") << "ad%" << true;
        QTest::newRow("shorter") << "admi" << true;
        QTest::newRow("longer") << "admins" << true;
        QTest::newRow("quote") << "ad'min" << true;
    }
    void userNameCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QPointer<TSignup_forms> f = openSignup();
        QTest::keyClicks(child<QLineEdit>(f, "sEdit3"), typed);
        QCOMPARE(child<QPushButton>(f, "sButton1")->isEnabled(), enabled);
        // A greyed "Sign Up" says why.
        QCOMPARE(child<QLabel>(f, "reasonLabel")->isVisibleTo(f), !enabled);
        f->close();
    }

    void missingInput_data()
    {
        QTest::addColumn<QString>("input");
        for (const char* n : {"sEdit1", "sEdit2", "sEdit3", "sEdit4", "sEdit6", "sComboBox1"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void missingInput()
    {
        QFETCH(QString, input);
        QPointer<TSignup_forms> f = openSignup();
        const QString email = uniqueAddress();
        fill(f, QStringLiteral("newuser"), email);
        if (input == "sComboBox1")
            child<QComboBox>(f, "sComboBox1")->setCurrentIndex(-1);
        else
            f->findChild<QLineEdit*>(input)->clear();
        const int before = countUsers();
        f->onSignUpClicked();
        QCOMPARE(countUsers(), before);
        QVERIFY(mailsTo(email).isEmpty());
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(!child<QLabel>(f, "sLabel1")->isVisible());
        f->close();
    }

    void signUpAndActivate_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("position");
        QTest::newRow("plain") << "maria"
                               << "Clerk";
        QTest::newRow("no position") << "juan"
                                     << "";
        QTest::newRow("quotes, wildcards, non-ASCII") << "O'Brien 100%_Ñandú"
                                                      << "Jefe";
    }
    void signUpAndActivate()
    {
        QFETCH(QString, user);
        QFETCH(QString, position);
        QPointer<TSignup_forms> f = openSignup();
        const QString email = uniqueAddress();
        fill(f, user, email);
        child<QLineEdit>(f, "sEdit5")->setText(position);
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());

        ModalWatcher watcher;
        QString mailedCode;
        bool signupHidden = false;
        bool noticeShown = false;
        watcher.whenShown<TActivation_forms>([&](TActivation_forms* a) {
            signupHidden = f && !f->isVisible();
            noticeShown = f && child<QLabel>(f, "sLabel1")->isVisibleTo(f);
            QCOMPARE(a->usernm, user);
            QCOMPARE(a->emails, email);
            mailedCode = codeFromMail(email);
            // The code is typed; Enter presses "Activate".
            QTest::keyClicks(child<QLineEdit>(a, "sEdit1"), mailedCode);
            QTest::keyClick(child<QLineEdit>(a, "sEdit1"), Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        QCOMPARE(watcher.seen(), 1);
        QVERIFY(signupHidden);
        QVERIFY(noticeShown);
        QVERIFY(!mailedCode.isEmpty());
        QVERIFY(Msg::takeShown().isEmpty());

        const QList<ReceivedMail> mails = mailsTo(email);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first().headers.value("subject"), QStringLiteral("Quorvel"));
        QCOMPARE(mails.first().body.trimmed(), QStringLiteral("This is your activation code for <") + user +
                                                   QStringLiteral("> account : [ ") + mailedCode +
                                                   QStringLiteral(" ]"));

        const DbResult r =
            DataCon->exec(QStringLiteral("SELECT * FROM end_user WHERE usernames = $1"), {user});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text("end_fname"), QStringLiteral("Maria"));
        QCOMPARE(r.text("end_lname"), QStringLiteral("Dela Cruz"));
        QCOMPARE(r.text("designation"), position);
        QCOMPARE(r.text("officeid"), budgetId);
        QCOMPARE(r.text("email_address"), email);
        QCOMPARE(r.text("email_code"), mailedCode);
        QCOMPARE(r.integer("activate_status"), qint64(1));
        QVERIFY(isPasswordHash(r.text("passwords")));
        QVERIFY(verifyPassword(QStringLiteral("pa'ss Ñ%"), r.text("passwords")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
    }

    // The account stays, the activation window still opens, and the mail's
    // error is shown once it has closed.
    void mailFailure()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        MailServer dead = testMailServer();
        dead.port = probe.serverPort();
        probe.close();
        useMailSettings(session().IniName, dead);

        QPointer<TSignup_forms> f = openSignup();
        const QString email = uniqueAddress();
        fill(f, QStringLiteral("pedro"), email);
        ModalWatcher watcher;
        int shownMeanwhile = -1;
        watcher.whenShown<TActivation_forms>([&](TActivation_forms* a) {
            shownMeanwhile = int(Msg::takeShown().size());
            a->close();
        });
        f->onSignUpClicked();
        QCOMPARE(watcher.seen(), 1);
        QCOMPARE(shownMeanwhile, 0);
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY(!shown.first().text.isEmpty());

        const DbResult r = DataCon->exec(
            QStringLiteral("SELECT email_code, activate_status FROM end_user WHERE usernames = 'pedro'"));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(!r.text("email_code").isEmpty());
        QCOMPARE(r.integer("activate_status"), qint64(0));
    }

    // An office that the lookup cannot find leaves no office id: the server
    // refuses the insert, the error is shown, nothing is stored or mailed.
    void insertRefused()
    {
        QPointer<TSignup_forms> f = openSignup();
        const QString email = uniqueAddress();
        fill(f, QStringLiteral("ana"), email);
        child<QComboBox>(f, "sComboBox1")
            ->setCurrentIndex(child<QComboBox>(f, "sComboBox1")->findText(QStringLiteral("ZETA ")));
        f->onOfficeChosen();
        QCOMPARE(f->officeid, QString());
        const int before = countUsers();
        f->onSignUpClicked();
        QCOMPARE(countUsers(), before);
        QVERIFY(mailsTo(email).isEmpty());
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY(f && f->isVisible());
        QVERIFY(!child<QLabel>(f, "sLabel1")->isVisible());
        f->close();
    }

    void activation_data()
    {
        QTest::addColumn<QString>("usernm");
        QTest::addColumn<QString>("emails");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("activates");
        QTest::newRow("right") << "Lu'is"
                               << "luis@example.org"
                               << "4711" << true;
        QTest::newRow("address in other case") << "Lu'is"
                                               << "LUIS@Example.org"
                                               << "4711" << true;
        QTest::newRow("wrong code") << "Lu'is"
                                    << "luis@example.org"
                                    << "4712" << false;
        QTest::newRow("leading zero") << "Lu'is"
                                      << "luis@example.org"
                                      << "04711" << false;
        QTest::newRow("user name in other case") << "lu'is"
                                                 << "luis@example.org"
                                                 << "4711" << false;
        QTest::newRow("letters are dropped") << "Lu'is"
                                             << "luis@example.org"
                                             << "47a1x1" << true;
    }
    void activation()
    {
        QFETCH(QString, usernm);
        QFETCH(QString, emails);
        QFETCH(QString, typed);
        QFETCH(bool, activates);
        DataCon->exec(
            QStringLiteral("INSERT INTO end_user (usernames, email_address, email_code) VALUES ($1, $2, $3)"),
            {QStringLiteral("Lu'is"), QStringLiteral("luis@example.org"), QStringLiteral("4711")});
        QPointer<TActivation_forms> a = showForm<TActivation_forms>([&](TActivation_forms* form) {
            form->usernm = usernm;
            form->emails = emails;
        });
        QTest::keyClicks(child<QLineEdit>(a, "sEdit1"), typed);
        QTest::mouseClick(child<QPushButton>(a, "sButton1"), Qt::LeftButton);
        const qint64 status = DataCon
                                  ->exec(QStringLiteral("SELECT activate_status FROM end_user WHERE "
                                                        "usernames = 'Lu''is'"))
                                  .integer("activate_status");
        QCOMPARE(status, qint64(activates ? 1 : 0));
        const QList<Msg::Shown> shown = Msg::takeShown();
        if (activates) {
            QVERIFY(shown.isEmpty());
            QVERIFY(!a || !a->isVisible());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().icon, QMessageBox::Warning);
            QCOMPARE(shown.first().title, QString());
            QCOMPARE(shown.first().text, QStringLiteral("Invalid Activation code!"));
            QVERIFY(a && a->isVisible());
            QVERIFY(child<QPushButton>(a, "sButton1")->isEnabled());
            a->close();
        }
    }
};

QTEST_MAIN(TestSignup)
#include "tst_signup.moc"
