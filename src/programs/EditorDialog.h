#pragma once

#include "Conflict_form.h"
#include "EditedProgram.h"

#include <QDialog>
#include <QList>

class QGridLayout;
class QLabel;
class QPushButton;

namespace quorvel {

// The window the program editors share (entry form, status editor, amount
// editors): no title, only a close button, on top which program, quarter and
// year it edits, bold captions beside their boxes in a grid, "Save" at the
// bottom right, and its data read once, when it is first shown.
class EditorDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorDialog)
public:
    // Reads what the window shows. Called at the first showing only, so a
    // question box answered No does not reset what was typed.
    virtual void FormActivate() = 0;
    // The row the editor changes; 0 when it adds one.
    virtual qint64 rowKey() const { return 0; }

protected:
    explicit EditorDialog(QWidget* parent);
    // The program, quarter and year of the row, read when the window is
    // first shown; empty for a new row.
    const EditedProgram& editedProgram() const { return m_edited; }
    // Reads what the window shows again ("Reload" after a conflict), its
    // header included.
    void reload();
    void showEvent(QShowEvent* e) override;

    // A bold, right-aligned caption for `buddy`.
    static QLabel* captionLabel(const QString& text, QWidget* buddy);
    // Puts `caption` and `box` in `row` of `grid`.
    static void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* box,
                       Qt::Alignment boxAlignment = Qt::AlignLeft);
    // The editors' "Save" button.
    static QPushButton* makeSaveButton();
    // The grid on top, `save` at the bottom right.
    // `reason`, when given, stands left of "Save" to say why it is greyed;
    // without one the window makes its own ("reasonLabel").
    void layOut(QGridLayout* grid, QPushButton* save, QLabel* reason = nullptr);
    // Tab moves through `order` front to back.
    void setTabChain(const QList<QWidget*>& order);
    // TConflict_forms::saveSettled; when the outcome of a save cannot be
    // known (the connection was lost at COMMIT) the editor closes and the
    // list is read again before the error is shown, since only the list can
    // tell whether it was saved.
    bool saveSettledOrClose(const std::function<SaveOutcome(bool overTheirs)>& save,
                            const std::function<ChangeHistory::LastChange()>& last,
                            const std::function<QList<TConflict_forms::Field>()>& compare,
                            const std::function<void()>& reload);

private:
    // A row of a closed quarter opens read-only, saying why beside "Save";
    // the database would refuse its save anyway.
    void lockIfQuarterClosed();
    void loadEditedProgram();

    bool m_loaded = false;
    EditedProgram m_edited;
    QLabel* m_editedLabel = nullptr; // which program, quarter and year
    QPushButton* m_save = nullptr;
    QLabel* m_reason = nullptr; // why "Save" is greyed
};

} // namespace quorvel
