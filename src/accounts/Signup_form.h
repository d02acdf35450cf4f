#pragma once

#include "AccountDialog.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Sign-up: stores a new, inactive account; the server queues the mail with
// its activation code.
class TSignup_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSignup_forms)
public:
    Q_INVOKABLE explicit TSignup_forms(QWidget* parent = nullptr);

    QString officeid; // the office last picked, as decimal text

    // Handlers.
    void FormActivate();
    void onOfficeChosen();
    void onUserNameEdited();
    void onSignUpClicked();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* m_firstNameEdit = nullptr;
    QLineEdit* m_lastNameEdit = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_positionEdit = nullptr;
    QComboBox* m_officeBox = nullptr;
    QLineEdit* m_emailEdit = nullptr;
    QLabel* m_sendingNotice = nullptr; // "Sending activation code to your email."
    QPushButton* m_signUpButton = nullptr;
    QLabel* m_reasonLabel = nullptr; // why "Sign Up" is greyed

    LoadOnActivation m_loader;
};

} // namespace quorvel
