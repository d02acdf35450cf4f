#pragma once

#include "ChangeHistory.h"
#include "SaveOutcome.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

namespace quorvel {

// Shown when an editor's save finds that another client changed or deleted
// the row since the editor loaded it: who did it and when, their values
// against the typed ones field by field, and the user's choice. Nothing has
// been written when it opens.
class TConflict_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConflict_forms)
public:
    enum class Choice {
        Reload,   // discard mine, show theirs
        SaveMine, // write over theirs
        Cancel,   // back to the editor, typed values kept
    };
    struct Field
    {
        QString caption;
        QString theirs;
        QString mine;
    };

    // Asks; `deleted` offers no "Save mine anyway" (there is nothing to write
    // over). A delete names its own choice ("Delete anyway").
    static Choice ask(QWidget* parent, const ChangeHistory::LastChange& last, const QList<Field>& fields,
                      bool deleted, const QString& mineCaption = QStringLiteral("Save mine anyway"));
    static QString message(const ChangeHistory::LastChange& last, bool deleted);

    // An editor's versioned save, run until it is written or the user settles
    // another client's change: `save(overwrite)` writes (over theirs once the
    // user chose "Save mine anyway"); a conflict shows `last()` and, for a
    // changed row, `compare()`. True when the editor is done (saved, or the
    // row is gone and "Reload" leaves nothing to edit); false when it stays
    // open ("Cancel", or "Reload" after `reload()` showed theirs).
    static bool saveSettled(QWidget* editor, const std::function<SaveOutcome(bool overwrite)>& save,
                            const std::function<ChangeHistory::LastChange()>& last,
                            const std::function<QList<Field>()>& compare,
                            const std::function<void()>& reload);
    // Only the fields whose values differ.
    static QList<Field> differing(const QList<Field>& fields);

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
    TConflict_forms(const QString& text, const QList<Field>& fields, bool deleted, const QString& mineCaption,
                    QWidget* parent);
    Choice m_choice = Choice::Cancel;
};

} // namespace quorvel
