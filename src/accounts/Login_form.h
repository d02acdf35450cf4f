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

    QToolButton* sSpeedButton1 = nullptr;
    QLabel* sLabelFX1 = nullptr;
    QLabel* sImage1 = nullptr;
    QLineEdit* sEdit1 = nullptr;
    QLineEdit* sEdit2 = nullptr;
    QPushButton* sButton1 = nullptr;
    QPushButton* sWebLabel1 = nullptr;
    QPushButton* sButton2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormActivate();
    void styleLink();
    void sButton1Click();
    void sEditKeyPress();
    void sWebLabel1Click();
    void sButton2Click();
    void sSpeedButton1Click();

    SignIn m_rules;
    bool m_activated = false;
};

} // namespace quorvel
