// The sign-in window wired to a real main window and a real server: what the
// user sees after each answer, what is recorded, and what the activation
// window receives.
#include "Activation_form.h"
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "ForgotPass_form.h"
#include "Login_form.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Session.h"
#include "SignIn.h"
#include "Signup_form.h"
#include "SkinManager.h"
#include "SkinRows.h"
#include "quorvelSystem_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {
struct Seen
{
    bool library;
    bool encode;
    bool report;
    bool operator==(const Seen& o) const
    {
        return library == o.library && encode == o.encode && report == o.report;
    }
};

Seen tabsOf(const TMainForm& main)
{
    return {main.tabStrip()->isTabVisible(1), main.tabStrip()->isTabVisible(2),
            main.tabStrip()->isTabVisible(3)};
}

// One office per control level 0 to 4; "dina" (activated) in the office given.
class World final
{
public:
    World()
    {
        db.run(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res) VALUES (10, 'L0', 0), "
                              "(11, 'L1', 1), (12, 'L2', 2), (13, 'L3', 3), (14, 'L4', 4)"));
        // The client before anyone signs in: the settings file's login.
        db.useSigninLogin();
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        session().pid.clear();
    }
    ~World() { Msg::clearTestHook(); }

    // An account with its own login; activated ones are confirmed too.
    QString addAccount(const QString& user, const QString& password, int officeid, int activate = 1) const
    {
        const QString id =
            db.addPerson(user, officeid,
                         activate == 0 ? QStringLiteral("pending") : QStringLiteral("confirmed"), false,
                         password, activate)
                .userid;
        db.data()->exec(QStringLiteral("UPDATE end_user SET end_fname = 'Dina', end_lname = 'de la Cruz', "
                                       "email_address = 'dina@orlena.example' WHERE end_userid = $1::int"),
                        {id});
        return id;
    }
    DbResult sessionRow(const QString& userid) const
    {
        return db.data()->exec(QStringLiteral("SELECT status_up, pid, client_port FROM end_user WHERE "
                                              "end_userid = $1"),
                               {userid});
    }

    DbFixture db;
    TMainForm main;
};

QWidget* nextTabStop(QWidget* w)
{
    do {
        w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

// Contrast ratio of two colours as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void typeAndClick(TLogin_forms& login, const QString& user, const QString& password)
{
    child<QLineEdit>(&login, "sEdit1")->setText(user);
    child<QLineEdit>(&login, "sEdit2")->setText(password);
    QTest::mouseClick(child<QPushButton>(&login, "sButton1"), Qt::LeftButton);
}
} // namespace

class TestSignIn final : public QObject
{
    Q_OBJECT

private slots:
    void windowAsListed()
    {
        World w;
        TLogin_forms login;
        QCOMPARE(login.size(), QSize(337, 194));
        QVERIFY(login.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(child<QToolButton>(&login, "sSpeedButton1")->text(), QStringLiteral("X"));
        QCOMPARE(child<QLabel>(&login, "sLabelFX1")->text(), QStringLiteral("K - O B R A N "));
        QCOMPARE(child<QLineEdit>(&login, "sEdit1")->placeholderText(), QStringLiteral("Username"));
        QCOMPARE(child<QLineEdit>(&login, "sEdit2")->placeholderText(), QStringLiteral("Password"));
        QCOMPARE(child<QLineEdit>(&login, "sEdit2")->echoMode(), QLineEdit::Password);
        login.show();
        child<QLineEdit>(&login, "sEdit2")->setText(QStringLiteral("pa'ss"));
        QCOMPARE(child<QLineEdit>(&login, "sEdit2")->displayText(), QStringLiteral("*****"));
        QCOMPARE(child<QPushButton>(&login, "sButton1")->text(), QStringLiteral("LOGIN"));
        QCOMPARE(child<QPushButton>(&login, "sWebLabel1")->text(), QStringLiteral("forgot password?"));
        QCOMPARE(child<QPushButton>(&login, "sButton2")->text(), QStringLiteral("Create new account"));
        for (const char* name : {"sSpeedButton1", "sEdit1", "sEdit2", "sButton1", "sWebLabel1", "sButton2"}) {
            auto* control = login.findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(control, name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
        QCOMPARE(nextTabStop(child<QLineEdit>(&login, "sEdit1")), child<QLineEdit>(&login, "sEdit2"));
        QCOMPARE(nextTabStop(child<QLineEdit>(&login, "sEdit2")), child<QPushButton>(&login, "sButton1"));
    }

    // The narrow LOGIN button and the link keep their whole captions, and the
    // link reads on the window's background, whatever skin draws them.
    void captionsReadInEverySkin_data() { quorvel::test::addEverySkinRow(); }
    void captionsReadInEverySkin()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        World w;
        TSkinManager manager;
        manager.setSkinDirectory(folder);
        const QString sheet = manager.styleSheetOf(name);
        QVERIFY(!sheet.isEmpty());
        qApp->setStyleSheet(sheet);
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        TLogin_forms login;
        login.show();

        for (QPushButton* b :
             {child<QPushButton>(&login, "sButton1"), child<QPushButton>(&login, "sWebLabel1")}) {
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
            QVERIFY2(b->sizeHint().height() <= b->height(), qPrintable(b->text()));
        }
        const QRect link = child<QPushButton>(&login, "sWebLabel1")->geometry();
        const QImage shot = login.grab().toImage();
        const QColor background = shot.pixelColor(link.right() + 10, link.center().y());
        double best = 1.0;
        for (int y = link.top(); y <= link.bottom(); ++y)
            for (int x = link.left(); x <= link.right(); ++x)
                best = std::max(best, contrast(shot.pixelColor(x, y), background));
        QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
    }

    void showingReadsOwnPid()
    {
        World w;
        TLogin_forms login;
        login.show();
        QCOMPARE(session().pid, QString::number(DataCon->backendPid()));
        QVERIFY(Msg::takeShown().isEmpty());
    }

    void tabsByControlLevel_data()
    {
        QTest::addColumn<int>("officeid");
        QTest::addColumn<bool>("all");
        QTest::newRow("level 0") << 10 << false;
        QTest::newRow("level 1") << 11 << true;
        QTest::newRow("level 2") << 12 << false;
        QTest::newRow("level 3") << 13 << false;
        QTest::newRow("level 4") << 14 << false;
        QTest::newRow("office missing") << 99 << false;
    }
    void tabsByControlLevel()
    {
        QFETCH(int, officeid);
        QFETCH(bool, all);
        World w;
        const QString id = w.addAccount(QStringLiteral("dina"), QStringLiteral("pa'ss"), officeid);
        TLogin_forms login;
        login.show();
        QSignalSpy accepted(&login, &QDialog::accepted);
        typeAndClick(login, QStringLiteral("dina"), QStringLiteral("pa'ss"));

        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!login.isVisible());
        QVERIFY(child<QPushButton>(&login, "sButton1")->isEnabled());
        QVERIFY(!w.main.tabStrip()->isHidden());
        QVERIFY(w.main.tabStrip()->isEnabled());
        QCOMPARE(w.main.statusPanel(2)->text(), QStringLiteral("WELCOME : DINA DE LA CRUZ"));
        QCOMPARE(tabsOf(w.main), (Seen{all, true, all}));
        QCOMPARE(session().userid, id);
        QCOMPARE(session().officeid, QString::number(officeid));
        const DbResult r = w.sessionRow(id);
        QCOMPARE(r.integer(QStringLiteral("status_up")), qint64(1));
        QCOMPARE(r.text(QStringLiteral("pid")), session().pid);
        QVERIFY(r.integer(QStringLiteral("client_port")) > 0);
    }

    void wrongPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "dina"
                                        << "pass";
        QTest::newRow("unknown user") << "nobody"
                                      << "pass'";
        QTest::newRow("quote and backslash") << "dina' --\\"
                                             << "' or ''='";
        QTest::newRow("wildcards") << "%"
                                   << "%";
        QTest::newRow("blanks") << "   "
                                << "   ";
        QTest::newRow("long") << QString(1000, QChar(0x00F1)) << QString(1000, QLatin1Char('\''));
    }
    void wrongPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        World w;
        const QString id = w.addAccount(QStringLiteral("dina"), QStringLiteral("pass'"), 11);
        TLogin_forms login;
        login.show();
        w.main.setTabShown(MainShell::Tab::Library, true);
        typeAndClick(login, user, password);

        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Wrong email/number or password!"));
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].title, QString());
        QVERIFY(login.isVisible());
        QCOMPARE(tabsOf(w.main), (Seen{false, false, false}));
        QVERIFY(w.main.tabStrip()->isHidden());
        QCOMPARE(w.main.statusPanel(2)->text(), QString());
        QCOMPARE(w.sessionRow(id).integer(QStringLiteral("status_up")), qint64(0));
    }

    void enterInEitherFieldSignsIn_data()
    {
        QTest::addColumn<bool>("inPassword");
        QTest::newRow("user name") << false;
        QTest::newRow("password") << true;
    }
    void enterInEitherFieldSignsIn()
    {
        QFETCH(bool, inPassword);
        World w;
        w.addAccount(QStringLiteral("dina"), QStringLiteral("pass"), 11);
        TLogin_forms login;
        login.show();
        child<QLineEdit>(&login, "sEdit1")->setText(QStringLiteral("dina"));
        child<QLineEdit>(&login, "sEdit2")->setText(QStringLiteral("pass"));
        QSignalSpy accepted(&login, &QDialog::accepted);
        QLineEdit* field =
            inPassword ? child<QLineEdit>(&login, "sEdit2") : child<QLineEdit>(&login, "sEdit1");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(child<QLineEdit>(&login, "sEdit1")->text(), QStringLiteral("dina"));
        QCOMPARE(child<QLineEdit>(&login, "sEdit2")->text(), QStringLiteral("pass"));
        QVERIFY(Msg::takeShown().isEmpty());
    }

    // The keyboard starts in the user name and Tab walks the window in reading
    // order, the "X" last.
    void keyboardOrder()
    {
        World w;
        TLogin_forms login;
        login.show();
        QApplication::setActiveWindow(&login);
        QVERIFY(QTest::qWaitForWindowActive(&login));
        const char* const order[] = {"sEdit1",   "sEdit2",        "sButton1", "sWebLabel1",
                                     "sButton2", "sSpeedButton1", "sEdit1"};
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(&login, order[0]));
        for (size_t i = 1; i < std::size(order); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(order[i]));
        }
        QVERIFY(Msg::takeShown().isEmpty());
    }

    // Enter on a focused button presses that button; it never signs in.
    void enterOnAFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("forgot password?") << "sWebLabel1";
        QTest::newRow("Create new account") << "sButton2";
        QTest::newRow("X") << "sSpeedButton1";
    }
    void enterOnAFocusedButton()
    {
        QFETCH(QString, button);
        World w;
        bool ended = false;
        TMainForm::setTerminateHookForTests([&] { ended = true; });
        const auto noHook = qScopeGuard([] { TMainForm::setTerminateHookForTests({}); });
        TLogin_forms login;
        login.show();
        QApplication::setActiveWindow(&login);
        auto* target = login.findChild<QAbstractButton*>(button);
        QVERIFY(target);
        target->setFocus();
        QCOMPARE(login.focusWidget(), target);

        ModalWatcher forgot;
        forgot.whenShown<TForgotPass_forms>([](TForgotPass_forms* d) { d->close(); });
        ModalWatcher signup;
        signup.whenShown<TSignup_forms>([](TSignup_forms* d) { d->close(); });
        QTest::keyClick(target, Qt::Key_Return);

        QVERIFY(Msg::takeShown().isEmpty()); // no sign-in with empty fields
        QCOMPARE(forgot.seen(), int(button == QLatin1String("sWebLabel1")));
        QCOMPARE(signup.seen(), int(button == QLatin1String("sButton2")));
        QCOMPARE(ended, button == QLatin1String("sSpeedButton1"));
    }

    void anotherUnitHoldsTheAccount_data()
    {
        QTest::addColumn<int>("idleMinutes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("active") << SignIn::kIdleMinutes << "This account is already log-in to other unit!"
                                << int(QMessageBox::Warning);
        QTest::newRow("idle") << 0 << "Please log-in again, thank you!" << int(QMessageBox::Information);
    }
    void anotherUnitHoldsTheAccount()
    {
        QFETCH(int, idleMinutes);
        QFETCH(QString, message);
        QFETCH(int, icon);
        World w;
        const QString id = w.addAccount(QStringLiteral("dina"), QStringLiteral("pass"), 11);
        // The same account signed in on another unit.
        DbFixture::Person dina;
        dina.login = w.db.role(QStringLiteral("u") + id);
        dina.password = QStringLiteral("pass");
        auto other = w.db.connectAs(dina);
        w.db.data()->exec(QStringLiteral("UPDATE end_user SET status_up = 1, pid = a.pid, client_port = "
                                         "a.client_port FROM pg_stat_activity a WHERE a.pid = $1"),
                          {other->backendPid()});
        const QString otherPid = QString::number(other->backendPid());

        TLogin_forms login;
        login.setIdleMinutes(idleMinutes);
        login.show();
        typeAndClick(login, QStringLiteral("dina"), QStringLiteral("pass"));

        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(int(shown[0].icon), icon);
        QCOMPARE(shown[0].title, QString());
        QVERIFY(login.isVisible());
        QVERIFY(w.main.tabStrip()->isHidden());
        QCOMPARE(w.main.statusPanel(2)->text(), QString());
        QCOMPARE(w.sessionRow(id).text(QStringLiteral("pid")), otherPid); // nothing written
        // The tabs are chosen all the same; they show once the strip does.
        QCOMPARE(tabsOf(w.main), (Seen{true, true, true}));

        if (idleMinutes != 0)
            return;
        // That session was ended: the next LOGIN gets in.
        QTRY_VERIFY(w.db.data()
                        ->exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {otherPid})
                        .isEmpty());
        QSignalSpy accepted(&login, &QDialog::accepted);
        QTest::mouseClick(child<QPushButton>(&login, "sButton1"), Qt::LeftButton);
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(w.sessionRow(id).text(QStringLiteral("pid")), session().pid);
    }

    // Not activated yet: the activation window opens over the sign-in with
    // the name as typed less its blanks, and nothing else happens. Once
    // activated and confirmed by a level-1 user, LOGIN gets in.
    void activationThenConfirmation()
    {
        World w;
        const QString id = w.addAccount(QStringLiteral("  dina "), QStringLiteral("pass"), 11, 0);
        TLogin_forms login;
        login.show();

        QString usernm, emails;
        ModalWatcher watcher;
        watcher.whenShown<TActivation_forms>([&](TActivation_forms* activation) {
            usernm = activation->usernm;
            emails = activation->emails;
            activation->close();
        });
        typeAndClick(login, QStringLiteral("  dina "), QStringLiteral("pass"));
        QCOMPARE(watcher.seen(), 1);
        Q_UNUSED(id);
        QCOMPARE(usernm, QStringLiteral("dina"));
        QCOMPARE(emails, QStringLiteral("dina@orlena.example"));
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(login.isVisible());
        QVERIFY(w.main.tabStrip()->isHidden());
        QCOMPARE(w.sessionRow(id).integer(QStringLiteral("status_up")), qint64(0));

        // Activated but not confirmed: said plainly, no way in yet.
        w.db.data()->exec(QStringLiteral("UPDATE end_user SET activate_status = 1 WHERE end_userid = $1"),
                          {id});
        QTest::mouseClick(child<QPushButton>(&login, "sButton1"), Qt::LeftButton);
        auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, SignIn::kPendingText);
        QVERIFY(w.main.tabStrip()->isHidden());

        w.db.data()->exec(
            QStringLiteral("UPDATE end_user SET account_state = 'confirmed' WHERE end_userid = $1"), {id});
        w.db.data()->exec(QStringLiteral("SELECT quorvel_sync_login($1)"), {id});
        QSignalSpy accepted(&login, &QDialog::accepted);
        QTest::mouseClick(child<QPushButton>(&login, "sButton1"), Qt::LeftButton);
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(accepted.count(), 1);
    }

    // A suspended account is told so; a confirmed one of the same office
    // gets in. The server decides both.
    void suspendedAccountIsTold()
    {
        World w;
        const QString id = w.addAccount(QStringLiteral("dina"), QStringLiteral("pass"), 11);
        w.db.data()->exec(
            QStringLiteral("UPDATE end_user SET account_state = 'suspended' WHERE end_userid = $1"), {id});
        w.db.data()->exec(QStringLiteral("SELECT quorvel_sync_login($1)"), {id});
        TLogin_forms login;
        login.show();
        typeAndClick(login, QStringLiteral("dina"), QStringLiteral("pass"));
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, SignIn::kSuspendedText);
        QVERIFY(login.isVisible());
        QVERIFY(w.main.tabStrip()->isHidden());
        QCOMPARE(w.sessionRow(id).integer(QStringLiteral("status_up")), qint64(0));
    }

    void otherActivationStateCompletesButStays()
    {
        World w;
        const QString id = w.addAccount(QStringLiteral("dina"), QStringLiteral("pass"), 12, 2);
        TLogin_forms login;
        login.show();
        typeAndClick(login, QStringLiteral("dina"), QStringLiteral("pass"));
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(login.isVisible());
        QVERIFY(!w.main.tabStrip()->isHidden());
        QCOMPARE(tabsOf(w.main), (Seen{false, true, false}));
        QCOMPARE(w.sessionRow(id).integer(QStringLiteral("status_up")), qint64(1));
    }

    void serverErrorIsShownAndLeavesTheWindowUsable()
    {
        World w;
        w.addAccount(QStringLiteral("dina"), QStringLiteral("pass"), 11);
        TLogin_forms login;
        login.show();
        w.db.run(QStringLiteral("DROP TABLE offices"));
        typeAndClick(login, QStringLiteral("dina"), QStringLiteral("pass"));
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY2(shown[0].text.contains(QLatin1String("offices")), qPrintable(shown[0].text));
        QVERIFY(login.isVisible());
        QVERIFY(child<QPushButton>(&login, "sButton1")->isEnabled());
    }

    void closeButtonEndsTheProgram()
    {
        World w;
        bool ended = false;
        TMainForm::setTerminateHookForTests([&] { ended = true; });
        TLogin_forms login;
        login.show();
        QTest::mouseClick(child<QToolButton>(&login, "sSpeedButton1"), Qt::LeftButton);
        TMainForm::setTerminateHookForTests({});
        QVERIFY(ended);
        QVERIFY(!login.isVisible());
    }

    void escapeDoesNotClose()
    {
        World w;
        TLogin_forms login;
        login.show();
        QTest::keyClick(&login, Qt::Key_Escape);
        QVERIFY(login.isVisible());
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
