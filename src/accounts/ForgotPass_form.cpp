#include "ForgotPass_form.h"

#include "AccountDialog.h"
#include "MainShell.h"
#include "ErrorGuard.h"
#include "GeneratePassword.h"
#include "RecoveryRules.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

TForgotPass_forms::TForgotPass_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ForgotPass_forms"));
    auto* label = new QLabel(QStringLiteral("Press enter to verify your username."), this);
    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setPlaceholderText(QStringLiteral("Username"));
    sEdit1->setAccessibleName(QStringLiteral("Username"));
    sEdit1->setAccessibleDescription(label->text());
    label->setBuddy(sEdit1);
    sButton1 = new QPushButton(QStringLiteral("Send to email"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Send to email"));
    sButton1->setAutoDefault(false);
    sButton1->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(sEdit1);
    layout->addWidget(sButton1);
    setTabOrder(sEdit1, sButton1);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Password recovery"));

    connect(sEdit1, &QLineEdit::textChanged, this, [this] { sEdit1Change(); });
    connect(sEdit1, &QLineEdit::returnPressed, this, [this] { sEdit1Enter(); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void TForgotPass_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
    sEdit1->setFocus();
}

void TForgotPass_forms::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void TForgotPass_forms::FormActivate()
{
    // The error box of a failed load activates the window again when it
    // closes: that activation does not load again, or a lasting fault would
    // bring the box back for ever.
    if (m_activating)
        return;
    if (m_skipActivation) {
        m_skipActivation = false;
        return;
    }
    m_activating = true;
    m_skipActivation = !guarded(this, [&] { mail.LoadAccount(); });
    m_activating = false;
}

void TForgotPass_forms::sEdit1Change()
{
    sButton1->setEnabled(false);
}

void TForgotPass_forms::sEdit1Enter()
{
    guarded(this, [&] { sButton1->setEnabled(RecoveryRules::isActivatedAccount(sEdit1->text().trimmed())); });
}

void TForgotPass_forms::sButton1Click()
{
    // Not enabled again: the window closes once the new password is stored.
    sButton1->setEnabled(false);
    guarded(this, [&] {
        const QString username = sEdit1->text().trimmed();
        const QString new_pass = GeneratePassword(10, kAllPasswordModes);
        const RecoveryRules::Account account = RecoveryRules::findAccount(username);
        emails = account.emails;
        mail.SendFrom(this, emails, RecoveryRules::recoveryBody(new_pass, username), [&] {
            RecoveryRules::storePassword(account.usid, new_pass);
            close();
        });
    });
}

} // namespace quorvel
