#pragma once

#include "SignIn.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

// The sign-in window: user name and password, the way to sign-up and to
// password recovery, and "X" to end the program.
class TLogin_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLogin_forms)
public:
    Q_INVOKABLE explicit TLogin_forms(QWidget* parent = nullptr);

    // The sign-in procedure with the fields' texts exactly as typed.
    void login(const QString& usernames, const QString& passwords);

    // The idle time after which another unit's session is ended.
    void setIdleMinutes(int minutes) { m_rules = SignIn(minutes); }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* m_closeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_padlockImage = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_forgotPasswordLink = nullptr;
    QPushButton* m_createAccountButton = nullptr;

    void FormActivate();
    void styleLink();
    void onLoginClicked();
    void onEnterInField();
    void onForgotPasswordClicked();
    void onCreateAccountClicked();
    void onCloseClicked();

    SignIn m_rules;
    bool m_activated = false;
};

} // namespace quorvel
