#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvel {

// Activation: the code mailed at sign-up makes the account usable.
class TActivation_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TActivation_forms)
public:
    Q_INVOKABLE explicit TActivation_forms(QWidget* parent = nullptr);

    QString usernm; // account to activate
    QString emails; // its address

    void onActivateClicked();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_codeEdit = nullptr;
    QPushButton* m_activateButton = nullptr;
};

} // namespace quorvel
