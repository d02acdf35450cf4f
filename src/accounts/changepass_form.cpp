#include "changepass_form.h"

#include "AccountDialog.h"
#include "ButtonGuard.h"
#include "ChangePassRules.h"
#include "ErrorGuard.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "Session.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {
QLineEdit* makePasswordEdit(QWidget* parent, const char* name, const QString& label, QFormLayout* form)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    setPasswordInput(e);
    e->setAccessibleName(label.trimmed().chopped(2));
    auto* l = new QLabel(label, parent);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setBuddy(e);
    form->addRow(l, e);
    return e;
}
} // namespace

Tchangepass_forms::Tchangepass_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("changepass_forms"));
    auto* form = new QFormLayout;
    sEdit1 = makePasswordEdit(this, "sEdit1", QStringLiteral("Old Password : "), form);
    sEdit2 = makePasswordEdit(this, "sEdit2", QStringLiteral("Change Password : "), form);
    sEdit3 = makePasswordEdit(this, "sEdit3", QStringLiteral("Retype Password : "), form);
    sButton1 = new QPushButton(QStringLiteral("Save"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Save"));
    sButton1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sButton1, 0, Qt::AlignRight);
    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, sEdit3);
    setTabOrder(sEdit3, sButton1);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Change Password"));
    setVerified(false);

    connect(sEdit1, &QLineEdit::returnPressed, this, [this] { sEdit1Enter(); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void Tchangepass_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    refreshPasswordInputs(this);
    centreOnMainWindow(this);
    sEdit1->setFocus();
}

void Tchangepass_forms::setVerified(bool verified)
{
    m_verified = verified;
    sEdit1->setEnabled(!verified);
    sEdit2->setEnabled(verified);
    sEdit3->setEnabled(verified);
    if (verified)
        sEdit2->setFocus();
}

void Tchangepass_forms::sEdit1Enter()
{
    guarded(this, [&] {
        setVerified(ChangePassRules::oldPasswordMatches(session().userid, sEdit1->text().trimmed()));
    });
}

void Tchangepass_forms::sButton1Click()
{
    const ButtonGuard busy(sButton1);
    guarded(this, [&] {
        // Nothing is stored before the old password is known.
        if (!m_verified)
            return;
        if (sEdit2->text() != sEdit3->text()) {
            Msg::information(this, QStringLiteral("Please enter your new password again!"));
            return;
        }
        if (sEdit3->text().isEmpty())
            return;
        ChangePassRules::storePassword(session().userid, sEdit3->text());
        close();
    });
}

} // namespace quorvel
