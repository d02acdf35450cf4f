#include "SaveFileDialog.h"

#include <QFileDialog>

namespace quorvel {

QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName,
                        const QString& filter, const QString& suffix)
{
    QString fileName = QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
    if (fileName.isEmpty())
        return {};
    const QString ending = QLatin1Char('.') + suffix;
    if (!fileName.endsWith(ending, Qt::CaseInsensitive))
        fileName += ending;
    return fileName;
}

} // namespace quorvel
