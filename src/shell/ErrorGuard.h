#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

// Shows an error's text in the program's error display.
void showError(QWidget* parent, const QString& text);

// Runs a handler; any error it throws is shown with its own text (the
// server's message for a database error) instead of reaching the event loop.
// Returns false when the handler failed.
bool guarded(QWidget* parent, const std::function<void()>& handler);

} // namespace quorvel
