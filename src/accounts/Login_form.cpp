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

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("sSpeedButton1"));
    m_closeButton->setText(QStringLiteral("X"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setGeometry(311, 3, 23, 22);
    m_closeButton->setAccessibleName(QStringLiteral("Close the program"));
    m_closeButton->setToolTip(m_closeButton->accessibleName());

    m_titleLabel = new QLabel(QStringLiteral("K - O B R A N "), this);
    m_titleLabel->setObjectName(QStringLiteral("sLabelFX1"));
    QFont title = m_titleLabel->font();
    title.setPointSize(18);
    title.setBold(true);
    title.setItalic(true);
    m_titleLabel->setFont(title);
    m_titleLabel->setGeometry(14, 8, 290, 38);
    auto* shadow = new QGraphicsDropShadowEffect(m_titleLabel);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(4);
    m_titleLabel->setGraphicsEffect(shadow);

    m_padlockImage = new QLabel(this);
    m_padlockImage->setObjectName(QStringLiteral("sImage1"));
    m_padlockImage->setPixmap(padlockPicture());
    m_padlockImage->setGeometry(14, 54, 64, 64);

    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("sEdit1"));
    m_userNameEdit->setPlaceholderText(QStringLiteral("Username"));
    m_userNameEdit->setAccessibleName(QStringLiteral("Username"));
    m_userNameEdit->addAction(userGlyph(), QLineEdit::LeadingPosition);
    m_userNameEdit->setGeometry(88, 56, 170, 26);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("sEdit2"));
    m_passwordEdit->setPlaceholderText(QStringLiteral("Password"));
    m_passwordEdit->setAccessibleName(QStringLiteral("Password"));
    setPasswordInput(m_passwordEdit);
    m_passwordEdit->addAction(keyGlyph(), QLineEdit::LeadingPosition);
    m_passwordEdit->setGeometry(88, 90, 170, 26);

    m_loginButton = new QPushButton(QStringLiteral("LOGIN"), this);
    m_loginButton->setObjectName(QStringLiteral("sButton1"));
    m_loginButton->setAccessibleName(QStringLiteral("LOGIN"));
    m_loginButton->setGeometry(265, 56, 58, 61);
    // The skins pad buttons for wide captions; this narrow one would cut its own.
    m_loginButton->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

    m_forgotPasswordLink = new QPushButton(QStringLiteral("forgot password?"), this);
    m_forgotPasswordLink->setObjectName(QStringLiteral("sWebLabel1"));
    m_forgotPasswordLink->setAccessibleName(QStringLiteral("forgot password?"));
    m_forgotPasswordLink->setFlat(true);
    m_forgotPasswordLink->setAutoDefault(false);
    m_forgotPasswordLink->setCursor(Qt::PointingHandCursor);
    m_forgotPasswordLink->setGeometry(88, 121, 120, 20);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 147, 321, 3);

    m_createAccountButton = new QPushButton(QStringLiteral("Create new account"), this);
    m_createAccountButton->setObjectName(QStringLiteral("sButton2"));
    m_createAccountButton->setAccessibleName(QStringLiteral("Create new account"));
    m_createAccountButton->setAutoDefault(false);
    m_createAccountButton->setGeometry(8, 155, 321, 31);

    setTabOrder(m_userNameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_loginButton);
    setTabOrder(m_loginButton, m_forgotPasswordLink);
    setTabOrder(m_forgotPasswordLink, m_createAccountButton);
    setTabOrder(m_createAccountButton, m_closeButton);

    m_userNameEdit->installEventFilter(this);
    m_passwordEdit->installEventFilter(this);
    connect(m_loginButton, &QPushButton::clicked, this, &TLogin_forms::onLoginClicked);
    connect(m_forgotPasswordLink, &QPushButton::clicked, this, &TLogin_forms::onForgotPasswordClicked);
    connect(m_createAccountButton, &QPushButton::clicked, this, &TLogin_forms::onCreateAccountClicked);
    connect(m_closeButton, &QToolButton::clicked, this, &TLogin_forms::onCloseClicked);
}

void TLogin_forms::styleLink()
{
    // A link, not a button: no skin background or padding behind the text,
    // drawn in the skin's own text colour so that it reads on light and dark
    // skins alike.
    const QString ink = m_titleLabel->palette().color(QPalette::WindowText).name();
    m_forgotPasswordLink->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-decoration: underline; "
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
    // Typing starts at once: the user name comes first.
    m_userNameEdit->setFocus();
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
        if (focused && focused != m_loginButton && focused->isEnabled()) {
            e->accept();
            focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TLogin_forms::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == m_userNameEdit || watched == m_passwordEdit) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onEnterInField();
            return true; // no beep, no character, no default button
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TLogin_forms::onLoginClicked()
{
    ButtonGuard busy(m_loginButton);
    guarded(this, [&] { login(m_userNameEdit->text(), m_passwordEdit->text()); });
}

void TLogin_forms::onEnterInField()
{
    guarded(this, [&] { login(m_userNameEdit->text(), m_passwordEdit->text()); });
}

void TLogin_forms::onForgotPasswordClicked()
{
    ButtonGuard busy(m_forgotPasswordLink);
    guarded(this, [] {
        auto* forgot = new TForgotPass_forms();
        forgot->setAttribute(Qt::WA_DeleteOnClose);
        forgot->exec();
    });
}

void TLogin_forms::onCreateAccountClicked()
{
    guarded(this, [] {
        auto* signup = new TSignup_forms();
        signup->setAttribute(Qt::WA_DeleteOnClose);
        signup->exec();
    });
}

void TLogin_forms::onCloseClicked()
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
    if (account->account_state == QLatin1String("suspended")) {
        Msg::warning(this, SignIn::kSuspendedText);
        return;
    }
    // The connection is the account's own from here on.
    session().pid = SignIn::backendPid();
    session().userid = account->end_userid;
    session().officeid = account->officeid;

    if (account->activate_status == 0) {
        auto* activation = new TActivation_forms();
        activation->setAttribute(Qt::WA_DeleteOnClose);
        activation->usernm = usernames.trimmed();
        activation->emails = account->email_address;
        activation->exec();
        return;
    }
    // Rights come with a level-1 user's confirmation, not with the code.
    if (account->account_state != QLatin1String("confirmed")) {
        Msg::information(this, SignIn::kPendingText);
        return;
    }

    bool completed = false;
    switch (m_rules.claimSession()) {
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

    // Auditors read the register, the offices and the reports.
    const bool wide = account->auditor || SignIn::seesLibraryAndReport(SignIn::operRes(session().officeid));
    showTabs(wide, true, wide);

    // The window goes only once the session is recorded and the tabs are
    // chosen, so a failing statement leaves the user at the sign-in.
    if (completed && account->activate_status == 1)
        accept();
}

} // namespace quorvel
