#pragma once

#include "Conflict_form.h"
#include "EditorDialog.h"
#include "ProgramEntry.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Enters a program or project ("save") or corrects the identifying fields of
// one row ("edit"). Opened by the program list, modal, for one use.
class TNewDevProg_Forms final : public EditorDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNewDevProg_Forms)
public:
    Q_INVOKABLE explicit TNewDevProg_Forms(QWidget* parent = nullptr);

    QString status;    // "save" or "edit"
    qint64 ids = 0;    // the row edited
    qint64 off_id = 0; // the chosen implementing office

    void FormActivate() override;
    qint64 rowKey() const override { return status == QLatin1String("edit") ? ids : 0; }
    void onOfficeChosen();
    void onSaveClicked();

private:
    QLineEdit* m_budgetYearEdit = nullptr;
    QComboBox* m_typeBox = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_locationEdit = nullptr;
    QLineEdit* m_beneficiariesEdit = nullptr;
    QComboBox* m_officeBox = nullptr;
    QPushButton* m_saveButton = nullptr; // "Save"

    ProgramEntryRow m_loaded; // the row as loaded ("edit"), its version included
    ProgramEntryRow m_seen;   // the row as the last conflict showed it
    // The row as stored now (kept as `m_seen`) against what the editor
    // loaded and holds.
    QList<TConflict_forms::Field> compare(const ProgramEntryInput& mine);
};

} // namespace quorvel
