#pragma once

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
    void sEdit1Change();
    void sEdit1Enter();
    void sButton1Click();

    QLineEdit* sEdit1 = nullptr;     // user name
    QPushButton* sButton1 = nullptr; // "Send to email"

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_activating = false;
    bool m_skipActivation = false;
};

} // namespace quorvel
