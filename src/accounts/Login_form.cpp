#include "Login_form.h"

#include "AccountDialog.h"
#include "Activation_form.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "ForgotPass_form.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "Signup_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {
namespace {
const QColor kInk(30, 70, 110);

QIcon userGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    p.drawRoundedRect(QRectF(2, 9, 12, 6), 3, 3);
    return QIcon(pm);
}

QIcon keyGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    p.drawLine(QPointF(7.5, 7.5), QPointF(15, 7.5));
    p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
    p.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10));
    return QIcon(pm);
}

QPixmap padlockPicture()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(18, 6, 28, 34), 0, 180 * 16);
    p.drawLine(QPointF(18, 23), QPointF(18, 30));
    p.drawLine(QPointF(46, 23), QPointF(46, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(10, 28, 44, 32), 5, 5);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(28, 38, 8, 8));
    p.drawRect(QRectF(30.5, 44, 3, 9));
    return pm;
}
} // namespace

TLogin_forms::TLogin_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Login_forms"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(337, 194);
    setAccessibleName(QStringLiteral("Sign in"));

    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    border->setGeometry(0, 0, 337, 194);

    sSpeedButton1 = new QToolButton(this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(QStringLiteral("X"));
    sSpeedButton1->setAutoRaise(true);
    sSpeedButton1->setGeometry(311, 3, 23, 22);
    sSpeedButton1->setAccessibleName(QStringLiteral("Close the program"));
    sSpeedButton1->setToolTip(sSpeedButton1->accessibleName());

    sLabelFX1 = new QLabel(QStringLiteral("K - O B R A N "), this);
    sLabelFX1->setObjectName(QStringLiteral("sLabelFX1"));
    QFont title = sLabelFX1->font();
    title.setPointSize(18);
    title.setBold(true);
    title.setItalic(true);
    sLabelFX1->setFont(title);
    sLabelFX1->setGeometry(14, 8, 290, 38);
    auto* shadow = new QGraphicsDropShadowEffect(sLabelFX1);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(4);
    sLabelFX1->setGraphicsEffect(shadow);

    sImage1 = new QLabel(this);
    sImage1->setObjectName(QStringLiteral("sImage1"));
    sImage1->setPixmap(padlockPicture());
    sImage1->setGeometry(14, 54, 64, 64);

    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setPlaceholderText(QStringLiteral("Username"));
    sEdit1->setAccessibleName(QStringLiteral("Username"));
    sEdit1->addAction(userGlyph(), QLineEdit::LeadingPosition);
    sEdit1->setGeometry(88, 56, 170, 26);

    sEdit2 = new QLineEdit(this);
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sEdit2->setPlaceholderText(QStringLiteral("Password"));
    sEdit2->setAccessibleName(QStringLiteral("Password"));
    setPasswordInput(sEdit2);
    sEdit2->addAction(keyGlyph(), QLineEdit::LeadingPosition);
    sEdit2->setGeometry(88, 90, 170, 26);

    sButton1 = new QPushButton(QStringLiteral("LOGIN"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("LOGIN"));
    sButton1->setGeometry(265, 56, 58, 61);
    // The skins pad buttons for wide captions; this narrow one would cut its own.
    sButton1->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

    sWebLabel1 = new QPushButton(QStringLiteral("forgot password?"), this);
    sWebLabel1->setObjectName(QStringLiteral("sWebLabel1"));
    sWebLabel1->setAccessibleName(QStringLiteral("forgot password?"));
    sWebLabel1->setFlat(true);
    sWebLabel1->setAutoDefault(false);
    sWebLabel1->setCursor(Qt::PointingHandCursor);
    sWebLabel1->setGeometry(88, 121, 120, 20);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 147, 321, 3);

    sButton2 = new QPushButton(QStringLiteral("Create new account"), this);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    sButton2->setAccessibleName(QStringLiteral("Create new account"));
    sButton2->setAutoDefault(false);
    sButton2->setGeometry(8, 155, 321, 31);

    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, sButton1);
    setTabOrder(sButton1, sWebLabel1);
    setTabOrder(sWebLabel1, sButton2);
    setTabOrder(sButton2, sSpeedButton1);

    sEdit1->installEventFilter(this);
    sEdit2->installEventFilter(this);
    connect(sButton1, &QPushButton::clicked, this, &TLogin_forms::sButton1Click);
    connect(sWebLabel1, &QPushButton::clicked, this, &TLogin_forms::sWebLabel1Click);
    connect(sButton2, &QPushButton::clicked, this, &TLogin_forms::sButton2Click);
    connect(sSpeedButton1, &QToolButton::clicked, this, &TLogin_forms::sSpeedButton1Click);
}

void TLogin_forms::styleLink()
{
    // A link, not a button: no skin background or padding behind the text,
    // drawn in the skin's own text colour so that it reads on light and dark
    // skins alike.
    const QString ink = sLabelFX1->palette().color(QPalette::WindowText).name();
    sWebLabel1->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; "
                                             "border: 1px solid transparent; background: transparent; "
                                             "padding: 0px; min-height: 0px; text-align: left; }"
                                             "QPushButton:focus { border: 1px dotted %1; }")
                                  .arg(ink));
}

void TLogin_forms::showEvent(QShowEvent* e)
{
    styleLink();
    QDialog::showEvent(e);
    refreshPasswordInputs(this);
    centreOnMainWindow(this);
    // Only the first showing counts: coming back from the dialogs opened
    // here must not read the session again.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TLogin_forms::FormActivate()
{
    sButton1->setFocus();
    guarded(this, [] { session().pid = SignIn::backendPid(); });
}

void TLogin_forms::keyPressEvent(QKeyEvent* e)
{
    // Escape would close the window and leave the main window without any
    // way in; only "X" leaves here.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Enter on a focused button presses that button, not LOGIN (the dialog's
    // default button would otherwise take it).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        if (focused && focused != sButton1 && focused->isEnabled()) {
            e->accept();
            focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TLogin_forms::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == sEdit1 || watched == sEdit2) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sEditKeyPress();
            return true; // no beep, no character, no default button
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TLogin_forms::sButton1Click()
{
    ButtonGuard busy(sButton1);
    guarded(this, [&] { login(sEdit1->text(), sEdit2->text()); });
}

void TLogin_forms::sEditKeyPress()
{
    guarded(this, [&] { login(sEdit1->text(), sEdit2->text()); });
}

void TLogin_forms::sWebLabel1Click()
{
    ButtonGuard busy(sWebLabel1);
    guarded(this, [] {
        auto* forgot = new TForgotPass_forms();
        forgot->setAttribute(Qt::WA_DeleteOnClose);
        forgot->exec();
    });
}

void TLogin_forms::sButton2Click()
{
    guarded(this, [] {
        auto* signup = new TSignup_forms();
        signup->setAttribute(Qt::WA_DeleteOnClose);
        signup->exec();
    });
}

void TLogin_forms::sSpeedButton1Click()
{
    if (MainShell* shell = mainShell())
        shell->endProgram();
    close();
}

void TLogin_forms::login(const QString& usernames, const QString& passwords)
{
    MainShell* shell = mainShell();
    const auto showTabs = [shell](bool library, bool encode, bool report) {
        if (!shell)
            return;
        shell->setTabShown(MainShell::Tab::Library, library);
        shell->setTabShown(MainShell::Tab::Encode, encode);
        shell->setTabShown(MainShell::Tab::Report, report);
    };
    showTabs(false, false, false);

    const std::optional<SignIn::Account> account = m_rules.findAccount(usernames, passwords);
    if (!account) {
        Msg::warning(this, QStringLiteral("Wrong email/number or password!"));
        return;
    }
    session().userid = account->end_userid;
    session().officeid = account->officeid;

    bool completed = false;
    switch (m_rules.claimSession(session().userid, session().pid)) {
    case SignIn::SessionState::Free:
    case SignIn::SessionState::OwnSession:
        completed = true;
        break;
    case SignIn::SessionState::ActiveElsewhere:
        Msg::warning(this, QStringLiteral("This account is already log-in to other unit!"));
        break;
    case SignIn::SessionState::EndedIdle:
        Msg::information(this, QStringLiteral("Please log-in again, thank you!"));
        break;
    }

    if (completed) {
        if (shell) {
            shell->setTabStripVisible(true);
            shell->setGreeting(QStringLiteral("WELCOME : ") + account->fullname);
            if (account->activate_status == 1)
                shell->refreshTabStrip();
            shell->setTabStripEnabled(true);
        }
    }

    if (account->activate_status == 0) {
        auto* activation = new TActivation_forms();
        activation->setAttribute(Qt::WA_DeleteOnClose);
        activation->usernm = usernames.trimmed();
        activation->emails = account->email_address;
        activation->exec();
    }

    const bool level1 = SignIn::seesLibraryAndReport(SignIn::operRes(session().officeid));
    showTabs(level1, true, level1);

    // The window goes only once the session is recorded and the tabs are
    // chosen, so a failing statement leaves the user at the sign-in.
    if (completed && account->activate_status == 1)
        accept();
}

} // namespace quorvel
