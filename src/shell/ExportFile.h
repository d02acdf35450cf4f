#pragma once

#include "TableExport.h"

#include <QString>

class QWidget;

namespace quorvel {

// The window's side of an export: the save dialog, the "About" lines every
// export starts with, and the writing under a progress bar.
class ExportFile final
{
public:
    // The save dialog for .xlsx and .csv; empty when the user cancels. A
    // name without either suffix gets the one of the chosen file type.
    static QString ask(QWidget* parent, const QString& suggestedName);

    // "Exported by" and "Exported at": the signed-in account's name (or,
    // without one, the system user's) and the local time with its offset.
    static QVector<std::pair<QString, QString>> aboutHeader();

    // Writes the table, showing progress in `anchor`'s window once it takes
    // a moment; false when the user cancelled (no file then).
    static bool write(QWidget* anchor, const ExportTable& table, const QString& fileName);

    // A file name from a sheet name: characters file systems refuse go.
    static QString suggestedName(const QString& stem, const QString& suffix = QStringLiteral("xlsx"));
};

} // namespace quorvel
