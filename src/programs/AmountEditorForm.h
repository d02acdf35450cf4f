#pragma once

#include "AmountSave.h"
#include "Conflict_form.h"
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
    qint64 rowKey() const override { return ids.toLongLong(); }
    void onSaveClicked();

protected:
    // `columns`: the amount column of each box, top to bottom ("sEdit1",
    // "sEdit2"), captioned as the history names it.
    AmountEditorForm(const QStringList& columns, QWidget* parent);
    // Writes `amounts` (plain numbers, one per column) over `version` of the row.
    virtual SaveOutcome write(const QStringList& amounts, const QString& version) = 0;

private:
    // The boxes' columns as loaded, as stored now and as typed.
    FieldChanges changes() const;

    const QStringList m_columns;
    QList<AmountEdit*> m_boxes;
    QPushButton* m_saveButton = nullptr;
    Amounts m_loaded; // the row as loaded, its version included
    Amounts m_seen;   // the row as the last conflict showed it
};

} // namespace quorvel
