#include "ExportFile.h"

#include "DataConn.h"
#include "Session.h"
#include "WorkProgress.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

namespace quorvel {

namespace {

const QString kXlsxFilter = QStringLiteral("Excel workbook (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV, comma separated (*.csv)");

} // namespace

QString ExportFile::ask(QWidget* parent, const QString& suggestedName)
{
    QString chosenFilter =
        suggestedName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? kCsvFilter : kXlsxFilter;
    QString fileName =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), suggestedName,
                                     kXlsxFilter + QStringLiteral(";;") + kCsvFilter, &chosenFilter);
    if (fileName.isEmpty())
        return {};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        fileName += chosenFilter == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    return fileName;
}

QVector<std::pair<QString, QString>> ExportFile::aboutHeader()
{
    QString who;
    if (DataCon && !session().userid.isEmpty()) {
        const DbResult r = DataCon->exec(
            QStringLiteral("SELECT usernames FROM end_user WHERE end_userid::text = $1"), {session().userid});
        who = r.text(QStringLiteral("usernames"));
    }
    if (who.isEmpty())
        who = qEnvironmentVariable("USER", QStringLiteral("(unknown)")) + QStringLiteral(" (system user)");
    return {{QStringLiteral("Exported by"), who},
            {QStringLiteral("Exported at"), QDateTime::currentDateTime()
                                                .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                                .toString(Qt::ISODate)}};
}

bool ExportFile::write(QWidget* anchor, const ExportTable& table, const QString& fileName)
{
    WorkProgress progress(anchor, QStringLiteral("Exporting…"));
    return writeExport(table, fileName,
                       [&](qint64 done, qint64 total) { return progress.step(done, total); });
}

QString ExportFile::suggestedName(const QString& stem, const QString& suffix)
{
    QString name = stem;
    for (QChar& ch : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return name.trimmed() + QLatin1Char('.') + suffix;
}

} // namespace quorvel
