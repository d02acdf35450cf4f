#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvel {

// Password change of the signed-in account: the old password first, then
// the new one twice.
class Tchangepass_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tchangepass_forms)
public:
    Q_INVOKABLE explicit Tchangepass_forms(QWidget* parent = nullptr);

    void sEdit1Enter();
    void sButton1Click();
    bool oldPasswordVerified() const { return m_verified; }

    QLineEdit* sEdit1 = nullptr; // old password
    QLineEdit* sEdit2 = nullptr; // new password
    QLineEdit* sEdit3 = nullptr; // new password again
    QPushButton* sButton1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setVerified(bool verified);

    bool m_verified = false;
};

} // namespace quorvel
