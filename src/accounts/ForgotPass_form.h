#pragma once

#include "AccountDialog.h"
#include "Mail.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvel {

// Password recovery: a new password for an activated account, mailed to
// the account's address.
class TForgotPass_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForgotPass_forms)
public:
    Q_INVOKABLE explicit TForgotPass_forms(QWidget* parent = nullptr);

    Mail mail;      // the mail objects and the sending account
    QString emails; // address of the account found

    void FormActivate();
    void onUserNameEdited();
    void onUserNameEntered();
    void onSendClicked();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_userNameEdit = nullptr;
    QPushButton* m_sendButton = nullptr; // "Send to email"

    LoadOnActivation m_loader;
};

} // namespace quorvel
