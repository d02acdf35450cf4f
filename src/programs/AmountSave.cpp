#include "AmountSave.h"

#include "DataConn.h"

namespace quorvel {

QString Amounts::value(const QString& column) const
{
    if (column == QLatin1String("appropriation"))
        return appropriation;
    if (column == QLatin1String("obligation"))
        return obligation;
    return column == QLatin1String("disbursement") ? disbursement : QString();
}

Amounts AmountSave::load(const QString& ids)
{
    const DbResult r = DataCon->exec(QStringLiteral("Select appropriation,obligation,disbursement,xmin::text "
                                                    "as row_version,devs_progid from dev_prog "
                                                    "where dev_progid = $1"),
                                     {ids});
    return {r.text(QStringLiteral("appropriation")), r.text(QStringLiteral("obligation")),
            r.text(QStringLiteral("disbursement")), r.text(QStringLiteral("row_version")),
            r.text(QStringLiteral("devs_progid"))};
}

namespace {
QVariant versionParam(const QString& version)
{
    return version.isEmpty() ? QVariant() : QVariant(version);
}

SaveOutcome outcome(int written, const QString& ids)
{
    return written > 0 ? SaveOutcome::Saved
                       : rowOutcome(*DataCon, QStringLiteral("dev_prog"), QStringLiteral("dev_progid"), ids);
}
} // namespace

SaveOutcome AmountSave::saveBudget(const QString& ids, const QString& appropriation,
                                   const QString& obligation, const QString& version)
{
    const int written =
        DataCon
            ->exec(QStringLiteral(
                       "Update dev_prog set appropriation = $1, obligation = $2 where dev_progid = $3 "
                       "and ($4::text is null or xmin::text = $4)"),
                   {appropriation, obligation, ids, versionParam(version)})
            .affectedRows();
    return outcome(written, ids);
}

SaveOutcome AmountSave::saveAccounting(const QString& ids, const QString& disbursement,
                                       const QString& version)
{
    const int written =
        DataCon
            ->exec(QStringLiteral("Update dev_prog set disbursement = $1 where dev_progid = $2 "
                                  "and ($3::text is null or xmin::text = $3)"),
                   {disbursement, ids, versionParam(version)})
            .affectedRows();
    return outcome(written, ids);
}

} // namespace quorvel
