#pragma once

#include "Conflict_form.h"
#include "EditorDialog.h"
#include "SaveOutcome.h"

class QGridLayout;
class QPushButton;

namespace quorvel {

class AmountEdit;

// The two amount editors share their window: one or two amount boxes with
// bold captions and "Save" at the bottom right.
class AmountEditorForm : public EditorDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AmountEditorForm)
public:
    QString ids; // the row's key (set by the chooser)

    void FormActivate() override;
    qint64 rowKey() const override { return ids.toLongLong(); }
    void onSaveClicked();

protected:
    AmountEditorForm(const QString& caption1, const QString& caption2, QWidget* parent);
    // Fills the boxes and keeps the row's version and chain.
    virtual void load() = 0;
    // Writes the boxes; with a version only over that version of the row.
    virtual SaveOutcome save(const QString& version) = 0;
    // The row's values now against the boxes, for the conflict window.
    virtual QList<TConflict_forms::Field> compare() = 0;

    // The subclasses load into and save from these.
    AmountEdit* m_firstAmount = nullptr;
    AmountEdit* m_secondAmount = nullptr; // TBudgetDetail_Forms only
    QPushButton* m_saveButton = nullptr;
    QString m_version; // the row version loaded
    QString m_chain;   // the row's chain id as loaded

private:
    // A captioned amount box in `row` of `grid`.
    static AmountEdit* amountRow(QGridLayout* grid, int row, const char* name, const QString& caption);
};

} // namespace quorvel
