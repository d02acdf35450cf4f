#include "Activation_form.h"

#include "AccountDialog.h"
#include "ActivationRules.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "MainShell.h"
#include "MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace quorvel {

TActivation_forms::TActivation_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Activation_forms"));
    auto* label = new QLabel(QStringLiteral("Activation Code :"), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setObjectName(QStringLiteral("sEdit1"));
    m_codeEdit->setAccessibleName(QStringLiteral("Activation Code"));
    // Digits only: any other typed character is dropped.
    m_codeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_codeEdit));
    label->setBuddy(m_codeEdit);
    m_activateButton = new QPushButton(QStringLiteral("Activate"), this);
    m_activateButton->setObjectName(QStringLiteral("sButton1"));
    m_activateButton->setAccessibleName(QStringLiteral("Activate"));
    m_activateButton->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_codeEdit);
    layout->addWidget(m_activateButton);
    setTabOrder(m_codeEdit, m_activateButton);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Activation"));

    connect(m_codeEdit, &QLineEdit::returnPressed, m_activateButton, &QPushButton::click);
    connect(m_activateButton, &QPushButton::clicked, this, [this] { onActivateClicked(); });
}

void TActivation_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
    m_codeEdit->setFocus();
}

void TActivation_forms::onActivateClicked()
{
    const ButtonGuard busy(m_activateButton);
    guarded(this, [&] {
        if (!ActivationRules::activate(usernm, emails, m_codeEdit->text())) {
            Msg::warning(this, QStringLiteral("Invalid Activation code!"));
            return;
        }
        close();
    });
}

} // namespace quorvel
