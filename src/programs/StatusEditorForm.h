#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class AmountEdit;

// The quarterly status editor shared by TMoreDetail_Forms and
// TFullControl_forms; the second adds the three amounts to the same save.
class StatusEditorForm : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusEditorForm)
public:
    QString ex_years;   // the row's budget year (set by the opener)
    QString ids;        // the row's key (set by the opener)
    QString sub_ids;    // its chain id, empty when none (set by the opener)
    QString years;      // the server's year, read on opening
    QString check_year; // the row's year stamp on opening

    QComboBox* sComboBox4 = nullptr;      // mechanism
    QLineEdit* sEdit1 = nullptr;          // number of beneficiaries
    AmountEdit* sCurrencyEdit1 = nullptr; // appropriation (TFullControl_forms only)
    AmountEdit* sCurrencyEdit2 = nullptr; // obligation
    AmountEdit* sCurrencyEdit3 = nullptr; // disbursement
    QComboBox* sComboBox1 = nullptr;      // quarter
    QLabel* sLabel1 = nullptr;            // "Estimated Period : "
    QComboBox* sComboBox2 = nullptr;      // month
    QLineEdit* sEdit2 = nullptr;          // year
    QPlainTextEdit* sMemo1 = nullptr;     // remarks
    QComboBox* sComboBox3 = nullptr;      // status
    QPushButton* sButton1 = nullptr;      // "Save"

    void FormActivate();
    void sComboBox1Click();
    void sButton1Click();

protected:
    StatusEditorForm(bool withAmounts, QWidget* parent);
    void showEvent(QShowEvent* e) override;

private:
    void lockFinishedChain();

    const bool m_withAmounts;
    bool m_loaded = false;
};

} // namespace quorvel
