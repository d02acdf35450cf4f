#pragma once

#include "AccountDialog.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvel {

// Password recovery: the server sets a new password for an activated account
// and mails it to the account's address.
class TForgotPass_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForgotPass_forms)
public:
    Q_INVOKABLE explicit TForgotPass_forms(QWidget* parent = nullptr);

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
};

} // namespace quorvel
