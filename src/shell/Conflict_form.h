#pragma once

#include "ChangeHistory.h"
#include "FieldChanges.h"
#include "SaveOutcome.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

namespace quorvel {

// Shown when an editor's save finds that another client changed or deleted
// the row since the editor loaded it: who did it and when, and field by
// field what the row held when the editor loaded it, what the other user
// stored, what this user typed, and who changed it; the fields both
// changed to different values are the real conflicts. Nothing has been
// written when it opens.
class TConflict_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConflict_forms)
public:
    enum class Choice {
        Reload,   // discard mine, show theirs
        SaveMine, // write my changes over the row as it is now
        Cancel,   // back to the editor, typed values kept
    };
    struct Field
    {
        QString caption;
        QString theirs; // stored now
        QString mine;   // in the editor
        QString base;   // as the editor loaded it
        bool mineChanged = false;
        bool theirsChanged = false;

        bool conflict() const { return mineChanged && theirsChanged && mine != theirs; }
        // "You", "Other user", "Both: conflict", "Both, same value".
        QString changedBy() const;
    };

    // The fields of `changes` as the window shows them: captions and values
    // as the history shows them, or as `shown(column, value)` gives them.
    static QList<Field> fields(const QString& table, const FieldChanges& changes,
                               const std::function<QString(const QString&, const QString&)>& shown = {});

    // Asks about a save; `deleted` offers no "Save mine anyway" (there is
    // nothing to write over). Lists the fields either side changed.
    static Choice ask(QWidget* parent, const ChangeHistory::LastChange& last, const QList<Field>& fields,
                      bool deleted);
    // Asks about a delete of a row another user changed since it was asked
    // about ("Delete anyway"); lists what they changed.
    static Choice askDelete(QWidget* parent, const ChangeHistory::LastChange& last,
                            const QList<Field>& fields);
    static QString message(const ChangeHistory::LastChange& last, bool deleted);

    // An editor's versioned save, run until it is written or the user settles
    // another client's change: `save(overTheirs)` writes the editor's row in
    // the version it loaded, or, once the user chose "Save mine anyway", the
    // fields this user changed over the row as `compare()` last read it, in
    // that row's version (so a third writer meanwhile is caught again). A
    // conflict shows `last()` and, for a changed row, `compare()`. True when
    // the editor is done (saved, or the row is gone and "Reload" leaves
    // nothing to edit); false when it stays open ("Cancel", or "Reload" after
    // `reload()` showed theirs).
    static bool saveSettled(QWidget* editor, const std::function<SaveOutcome(bool overTheirs)>& save,
                            const std::function<ChangeHistory::LastChange()>& last,
                            const std::function<QList<Field>()>& compare,
                            const std::function<void()>& reload);
    // Only the fields this user or the other user changed.
    static QList<Field> changed(const QList<Field>& fields);

    // --- test hook: while choices are queued no window opens; each question
    // takes the next choice and is recorded.
    struct Asked
    {
        QString message;
        QList<Field> fields;
        bool deleted = false;
    };
    static void queueChoices(const QList<Choice>& choices);
    static QList<Asked> takeAsked();

private:
    enum class Kind { Save, RowDeleted, Delete };
    static Choice askAbout(QWidget* parent, const ChangeHistory::LastChange& last, const QList<Field>& fields,
                           Kind kind);
    TConflict_forms(const QString& text, const QList<Field>& fields, Kind kind, QWidget* parent);
    Choice m_choice = Choice::Cancel;
};

} // namespace quorvel
