#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

class DbError;

// A refused value explained: a sentence naming what was wrong (the field
// where it can be told) and the server's own text for "Details".
struct DbErrorText
{
    QString text;
    QString details;
};
DbErrorText explainDbError(const DbError& e, QWidget* parent);

// Shows an error's text in the program's error display.
void showError(QWidget* parent, const QString& text);

// Runs a handler; any error it throws is shown instead of reaching the event
// loop: with its own text, or for a value the database refused, explained.
// Returns false when the handler failed.
bool guarded(QWidget* parent, const std::function<void()>& handler);

} // namespace quorvel
