#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The save dialog for one kind of file: `suffix` ("pdf") is added to a name
// typed without it. Empty when the user cancels.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName,
                        const QString& filter, const QString& suffix);

} // namespace quorvel
