#pragma once

#include "Conflict_form.h"
#include "EditorDialog.h"
#include "StatusSave.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class AmountEdit;

// The quarterly status editor shared by TMoreDetail_Forms and
// TFullControl_forms; the second adds the three amounts to the same save.
class StatusEditorForm : public EditorDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusEditorForm)
public:
    QString ex_years;   // the row's budget year (set by the opener)
    QString ids;        // the row's key (set by the opener)
    QString sub_ids;    // its chain id, empty when none (set by the opener)
    QString years;      // the server's year, read on opening
    QString check_year; // the row's year stamp on opening

    void FormActivate() override;
    qint64 rowKey() const override { return ids.toLongLong(); }
    void onQuarterChosen();
    void onSaveClicked();

protected:
    StatusEditorForm(bool withAmounts, QWidget* parent);

private:
    QComboBox* m_mechanismBox = nullptr;
    QLineEdit* m_beneficiariesEdit = nullptr;
    AmountEdit* m_appropriationEdit = nullptr; // appropriation (TFullControl_forms only)
    AmountEdit* m_obligationEdit = nullptr;
    AmountEdit* m_disbursementEdit = nullptr;
    QComboBox* m_quarterBox = nullptr;
    QLabel* m_estimatedPeriodLabel = nullptr; // "Estimated Period : "
    QComboBox* m_monthBox = nullptr;
    QLineEdit* m_yearEdit = nullptr;
    QPlainTextEdit* m_remarksMemo = nullptr;
    QComboBox* m_statusBox = nullptr;
    QPushButton* m_saveButton = nullptr; // "Save"
    QLabel* m_reasonLabel = nullptr;     // why "Save" is greyed

    void lockFinishedChain();

    const bool m_withAmounts;
    StatusRow m_loaded; // the row as loaded, its version included
    StatusRow m_seen;   // the row as the last conflict showed it

    // Under the save question: the program, the quarter and year it is
    // saved in, and the amounts as they will be stored.
    QString saveDetails(const StatusInput& in) const;
    // The row as stored now (kept as `m_seen`) against what the editor
    // loaded and holds.
    QList<TConflict_forms::Field> compare(const StatusInput& mine);
};

} // namespace quorvel
