#include "ReportPdf.h"

#include "Errors.h"
#include "ReportDocument.h"
#include "ReportRenderer.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace quorvel {

bool writeReportPdf(const ReportDocument& document, const QString& fileName,
                    const ReportRenderer::Progress& progress)
{
    // Only a regular file is replaced: a device, pipe or folder of that name
    // would otherwise be swapped for a file (as root, even /dev/null).
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw QuorvelError(
            QStringLiteral("Cannot write \"%1\": it exists and is not a regular file.").arg(fileName));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    bool finished = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(
            QStringLiteral("Report of Fund Utilization and Status of Program/Project Implementation"));
        writer.setCreator(QStringLiteral("quorvel_System"));
        writer.setResolution(1200);
        finished = ReportRenderer(document).print(writer, 0, 0, 1, progress);
    }
    if (!finished) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}

} // namespace quorvel
