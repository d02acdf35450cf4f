#pragma once

#include "ChangeHistory.h"

#include <QDialog>
#include <QList>
#include <QString>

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
