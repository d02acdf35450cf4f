#include "Activation_form.h"

#include "AccountDialog.h"
#include "MainShell.h"
#include "ActivationRules.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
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
    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setAccessibleName(QStringLiteral("Activation Code"));
    // Digits only: any other typed character is dropped.
    sEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sEdit1));
    label->setBuddy(sEdit1);
    sButton1 = new QPushButton(QStringLiteral("Activate"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Activate"));
    sButton1->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(sEdit1);
    layout->addWidget(sButton1);
    setTabOrder(sEdit1, sButton1);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Activation"));

    connect(sEdit1, &QLineEdit::returnPressed, sButton1, &QPushButton::click);
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void TActivation_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
    sEdit1->setFocus();
}

void TActivation_forms::sButton1Click()
{
    const ButtonGuard busy(sButton1);
    guarded(this, [&] {
        const QString end_userid = ActivationRules::findAccount(usernm, emails, sEdit1->text());
        if (end_userid.isEmpty()) {
            Msg::warning(this, QStringLiteral("Invalid Activation code!"));
            return;
        }
        ActivationRules::activate(end_userid);
        close();
    });
}

} // namespace quorvel
