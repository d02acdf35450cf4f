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
    m_oldPasswordEdit = makePasswordEdit(this, "sEdit1", QStringLiteral("Old Password : "), form);
    m_newPasswordEdit = makePasswordEdit(this, "sEdit2", QStringLiteral("Change Password : "), form);
    m_repeatPasswordEdit = makePasswordEdit(this, "sEdit3", QStringLiteral("Retype Password : "), form);
    m_saveButton = new QPushButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("sButton1"));
    m_saveButton->setAccessibleName(QStringLiteral("Save"));
    m_saveButton->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_saveButton, 0, Qt::AlignRight);
    setTabOrder(m_oldPasswordEdit, m_newPasswordEdit);
    setTabOrder(m_newPasswordEdit, m_repeatPasswordEdit);
    setTabOrder(m_repeatPasswordEdit, m_saveButton);
    setupAccountDialog(this);
    setAccessibleName(QStringLiteral("Change Password"));
    setVerified(false);

    connect(m_oldPasswordEdit, &QLineEdit::returnPressed, this, [this] { onOldPasswordEntered(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

void Tchangepass_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    refreshPasswordInputs(this);
    centreOnMainWindow(this);
    m_oldPasswordEdit->setFocus();
}

void Tchangepass_forms::setVerified(bool verified)
{
    m_verified = verified;
    m_oldPasswordEdit->setEnabled(!verified);
    m_newPasswordEdit->setEnabled(verified);
    m_repeatPasswordEdit->setEnabled(verified);
    if (verified)
        m_newPasswordEdit->setFocus();
}

void Tchangepass_forms::onOldPasswordEntered()
{
    guarded(this, [&] {
        setVerified(
            ChangePassRules::oldPasswordMatches(session().userid, m_oldPasswordEdit->text().trimmed()));
    });
}

void Tchangepass_forms::onSaveClicked()
{
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        // Nothing is stored before the old password is known.
        if (!m_verified)
            return;
        if (m_newPasswordEdit->text() != m_repeatPasswordEdit->text()) {
            Msg::information(this, QStringLiteral("Please enter your new password again!"));
            return;
        }
        if (m_repeatPasswordEdit->text().isEmpty())
            return;
        ChangePassRules::storePassword(session().userid, m_repeatPasswordEdit->text());
        close();
    });
}

} // namespace quorvel
