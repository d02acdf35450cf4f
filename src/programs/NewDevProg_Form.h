#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Enters a program or project ("save") or corrects the identifying fields of
// one row ("edit"). Opened by the program list, modal, for one use.
class TNewDevProg_Forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNewDevProg_Forms)
public:
    Q_INVOKABLE explicit TNewDevProg_Forms(QWidget* parent = nullptr);

    QString status;    // "save" or "edit"
    qint64 ids = 0;    // the row edited
    qint64 off_id = 0; // the chosen implementing office

    QLineEdit* sEdit1 = nullptr;     // budget year
    QComboBox* sComboBox1 = nullptr; // type
    QLineEdit* sEdit2 = nullptr;     // title
    QLineEdit* sEdit3 = nullptr;     // location
    QLineEdit* sEdit4 = nullptr;     // number of beneficiaries
    QComboBox* sComboBox3 = nullptr; // office
    QPushButton* sButton1 = nullptr; // "Save"

    void FormActivate();
    void sComboBox3Click();
    void sButton1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_loaded = false;
};

} // namespace quorvel
