// Sign-up and activation against the real database, as the client is before
// anyone signs in (the settings file's sign-in login): the server stores the
// account with its own login, makes the activation code and queues its mail;
// the mail service's own tests see the mail sent.
#include "Activation_form.h"
#include "Child.h"
#include "DbFixture.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Signup_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {
QString uniqueAddress()
{
    static int n = 0;
    return QStringLiteral("person%1@example.org").arg(++n);
}
} // namespace

class TestSignup final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DbFixture> db;
    QString budgetId;

    int countUsers()
    {
        return int(db->data()->exec(QStringLiteral("SELECT count(*) AS n FROM end_user")).integer("n"));
    }
    // The mails queued for an address.
    QStringList outbox(const QString& address)
    {
        const DbResult r = db->data()->exec(
            QStringLiteral("SELECT body FROM mail_outbox WHERE recipient = $1 ORDER BY mail_id"), {address});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, QStringLiteral("body"));
        return out;
    }
    QString codeFromOutbox(const QString& address)
    {
        const QStringList mails = outbox(address);
        if (mails.size() != 1)
            return {};
        return QRegularExpression(QStringLiteral("account : \\[ (\\d+) \\]"))
            .match(mails.first())
            .captured(1);
    }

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
    void init()
    {
        db = std::make_unique<DbFixture>();
        db->run(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) VALUES "
                               "('Budget Office', 2, 0), ('accounting office', 3, 0), ('Zeta ', 0, 1);"
                               "INSERT INTO end_user (usernames, passwords, email_address, activate_status) "
                               "VALUES ('admin', 'x', 'admin@example.org', 1);"));
        budgetId =
            DataCon->exec(QStringLiteral("SELECT officeid FROM offices WHERE off_name = 'Budget Office'"))
                .text("officeid");
        db->useSigninLogin();
        Msg::setAutoAnswer(true, QMessageBox::Ok);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        closeOpenDialogs();
        db.reset();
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
        // Becoming the active window loads the list.
        QVERIFY(QTest::qWaitForWindowActive(f));
        QStringList items;
        for (int i = 0; i < child<QComboBox>(f, "sComboBox1")->count(); ++i)
            items << child<QComboBox>(f, "sComboBox1")->itemText(i);
        QCOMPARE(items, (QStringList{"ACCOUNTING OFFICE", "BUDGET OFFICE", "ZETA "}));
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
        QVERIFY(outbox(email).isEmpty());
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
            mailedCode = codeFromOutbox(email);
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

        const QStringList mails = outbox(email);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first(), QStringLiteral("This is your activation code for <") + user +
                                    QStringLiteral("> account : [ ") + mailedCode + QStringLiteral(" ]"));

        const DbResult r =
            db->data()->exec(QStringLiteral("SELECT *, (SELECT rolpassword FROM pg_authid WHERE rolname = "
                                            "login_role) AS verifier FROM end_user WHERE usernames = $1"),
                             {user});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text("end_fname"), QStringLiteral("Maria"));
        QCOMPARE(r.text("end_lname"), QStringLiteral("Dela Cruz"));
        QCOMPARE(r.text("designation"), position);
        QCOMPARE(r.text("officeid"), budgetId);
        QCOMPARE(r.text("email_address"), email);
        QCOMPARE(r.text("email_code"), mailedCode);
        QCOMPARE(r.integer("activate_status"), qint64(1));
        // Rights come with a level-1 user's confirmation, not with the code.
        QCOMPARE(r.text("account_state"), QStringLiteral("pending"));
        // The password went to the server only as a verifier of its own login.
        QVERIFY(r.isNull("passwords"));
        QVERIFY(r.text("verifier").startsWith(QLatin1String("SCRAM-SHA-256$")));
        DbFixture::Person p;
        p.login = r.text("login_role");
        p.password = QStringLiteral("pa'ss Ñ%");
        QVERIFY(db->connectAs(p)->isConnected());
        // The client never reads the code.
        QVERIFY_THROWS_EXCEPTION(DbError, DataCon->exec(QStringLiteral("SELECT email_code FROM end_user")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
    }

    // An office that the lookup cannot find leaves no office id: the server
    // refuses the sign-up, the error is shown, nothing is stored or queued.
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
        QVERIFY(outbox(email).isEmpty());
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
        db->data()->exec(
            QStringLiteral("INSERT INTO end_user (usernames, email_address, email_code) VALUES ($1, $2, $3)"),
            {QStringLiteral("Lu'is"), QStringLiteral("luis@example.org"), QStringLiteral("4711")});
        QPointer<TActivation_forms> a = showForm<TActivation_forms>([&](TActivation_forms* form) {
            form->usernm = usernm;
            form->emails = emails;
        });
        QTest::keyClicks(child<QLineEdit>(a, "sEdit1"), typed);
        QTest::mouseClick(child<QPushButton>(a, "sButton1"), Qt::LeftButton);
        const qint64 status = db->data()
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
