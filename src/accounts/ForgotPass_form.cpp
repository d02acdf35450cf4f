#include "ForgotPass_form.h"

#include "AccountDialog.h"
#include "ErrorGuard.h"
#include "MainShell.h"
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
    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("sEdit1"));
    m_userNameEdit->setPlaceholderText(QStringLiteral("Username"));
    m_userNameEdit->setAccessibleName(QStringLiteral("Username"));
    m_userNameEdit->setAccessibleDescription(label->text());
    label->setBuddy(m_userNameEdit);
    m_sendButton = new QPushButton(QStringLiteral("Send to email"), this);
    m_sendButton->setObjectName(QStringLiteral("sButton1"));
    m_sendButton->setAccessibleName(QStringLiteral("Send to email"));
    m_sendButton->setAutoDefault(false);
    m_sendButton->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_userNameEdit);
    layout->addWidget(m_sendButton);
    setTabOrder(m_userNameEdit, m_sendButton);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Password recovery"));

    connect(m_userNameEdit, &QLineEdit::textChanged, this, [this] { onUserNameEdited(); });
    connect(m_userNameEdit, &QLineEdit::returnPressed, this, [this] { onUserNameEntered(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { onSendClicked(); });
}

void TForgotPass_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
    m_userNameEdit->setFocus();
}

void TForgotPass_forms::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void TForgotPass_forms::FormActivate()
{
    // Nothing to read: the mail account stays with the mail service.
}

void TForgotPass_forms::onUserNameEdited()
{
    m_sendButton->setEnabled(false);
}

void TForgotPass_forms::onUserNameEntered()
{
    guarded(this, [&] {
        m_sendButton->setEnabled(RecoveryRules::isActivatedAccount(m_userNameEdit->text().trimmed()));
    });
}

void TForgotPass_forms::onSendClicked()
{
    // Not enabled again: the window closes once the new password is stored.
    m_sendButton->setEnabled(false);
    guarded(this, [&] {
        RecoveryRules::recover(m_userNameEdit->text().trimmed());
        close();
    });
}

} // namespace quorvel
