#pragma once

#include "Mail.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Sign-up: stores a new, inactive account and mails its activation code.
class TSignup_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSignup_forms)
public:
    Q_INVOKABLE explicit TSignup_forms(QWidget* parent = nullptr);

    QString officeid; // the office last picked, as decimal text
    Mail mail;        // the mail objects and the sending account

    // Handlers.
    void FormActivate();
    void sComboBox1Select();
    void sEdit3Change();
    void sButton1Click();

    QLineEdit* sEdit1 = nullptr; // first name
    QLineEdit* sEdit2 = nullptr; // last name
    QLineEdit* sEdit3 = nullptr; // user name
    QLineEdit* sEdit4 = nullptr; // password
    QLineEdit* sEdit5 = nullptr; // position
    QComboBox* sComboBox1 = nullptr;
    QLineEdit* sEdit6 = nullptr; // e-mail
    QLabel* sLabel1 = nullptr;   // "Sending activation code to your email."
    QPushButton* sButton1 = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool m_activating = false;
    bool m_skipActivation = false;
};

} // namespace quorvel
