#pragma once

#include "EditorDialog.h"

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
    void onSaveClicked();

protected:
    AmountEditorForm(const QString& caption1, const QString& caption2, QWidget* parent);
    virtual void load() = 0;
    virtual void save() = 0;

    // The subclasses load into and save from these.
    AmountEdit* m_firstAmount = nullptr;
    AmountEdit* m_secondAmount = nullptr; // TBudgetDetail_Forms only
    QPushButton* m_saveButton = nullptr;

private:
    // A captioned amount box in `row` of `grid`.
    static AmountEdit* amountRow(QGridLayout* grid, int row, const char* name, const QString& caption);
};

} // namespace quorvel
