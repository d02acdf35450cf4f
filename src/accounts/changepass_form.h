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

    void onOldPasswordEntered();
    void onSaveClicked();
    bool oldPasswordVerified() const { return m_verified; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_oldPasswordEdit = nullptr;
    QLineEdit* m_newPasswordEdit = nullptr;
    QLineEdit* m_repeatPasswordEdit = nullptr;
    QPushButton* m_saveButton = nullptr;

    void setVerified(bool verified);

    bool m_verified = false;
};

} // namespace quorvel
