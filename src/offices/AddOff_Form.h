#pragma once

#include "Conflict_form.h"
#include "OfficeRules.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

// The office editor, for a new office ("save") or an existing one ("edit").
class TAddOff_Forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAddOff_Forms)
public:
    explicit TAddOff_Forms(QWidget* parent = nullptr);
    ~TAddOff_Forms() override;

    QString status; // "save" or "edit"
    QString id_off; // the office being changed, in "edit"

    void onSaveClicked();   // "Save"
    void onCancelClicked(); // "Cancel"

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormActivate();
    void setImplementor(bool on);

    QLineEdit* m_edits[10] = {}; // "sEdit1" … "sEdit10", top to bottom
    QComboBox* m_level = nullptr;
    QToolButton* m_implementor = nullptr;
    QLabel* m_implementorLabel = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    OfficeRecord m_loaded; // the office as read ("edit"), its version included
    OfficeRecord m_seen;   // the office as the last conflict showed it

    // The office as stored now (kept as `m_seen`) against what the editor
    // read and holds.
    QList<TConflict_forms::Field> compare(const OfficeRecord& mine);
    bool m_activated = false;
};

} // namespace quorvel
