/*
 * Supplies the quarterly report's data as an export table. columns() holds the twelve fixed titles
 * with their value kinds, load() runs the report query, and table() wraps that query's result for
 * row access and adds a sheet name and descriptive entries. The usual order is load() first, then
 * table() over its result.
 */
#include "ReportExport.h"

#include "DataConn.h"
#include "ReportDocument.h"

namespace quorvel {

const QVector<ExportColumn>& ReportExport::columns()
{
    // The column titles the report prints over its columns, read as one line
    // each (the report's own spelling kept).
    static const QVector<ExportColumn> columns = {
        {QStringLiteral("Budget Year"), ExportKind::Integer},
        {QStringLiteral("Type of Program/Project"), ExportKind::Text},
        {QStringLiteral("Title of Program/Project"), ExportKind::Text},
        {QStringLiteral("Specific Location"), ExportKind::Text},
        {QStringLiteral("Mechanism/Mode of Implementation"), ExportKind::Text},
        {QStringLiteral("Estimated Number of Beneficiaries"), ExportKind::Text},
        {QStringLiteral("Appropriation"), ExportKind::Amount},
        {QStringLiteral("Obligation"), ExportKind::Amount},
        {QStringLiteral("Disbursment"), ExportKind::Amount},
        {QStringLiteral("Implementation Period"), ExportKind::Text},
        {QStringLiteral("Estimated Period of Completion (Month & Year)"), ExportKind::MonthDate},
        {QStringLiteral("Remarks on the Program/Project Status"), ExportKind::Text},
    };
    return columns;
}

DbResult ReportExport::load(TDataCon& con, const QVariantMap& params)
{
    return con.execNamed(TDataCon::kDep20ReportSql, params);
}

ExportTable ReportExport::table(const DbResult& rows, std::unique_ptr<ExportRows>& holder,
                                const QString& officeName, const QString& year, const QString& quarter,
                                QVector<std::pair<QString, QString>> about)
{
    // The caller's holder owns the row adapter, and the table keeps only its raw pointer. Both the
    // holder and `rows` must therefore outlive the table. A later call through the same holder
    // replaces the earlier adapter.
    holder = std::make_unique<ResultExportRows>(rows, reportFields());
    ExportTable t;
    t.sheetName = officeName;
    t.columns = columns();
    t.rows = holder.get();
    // The caller's entries stay first and these five follow in a fixed order. The last one counts
    // the query's rows, so 37 rows give the pair "Rows", "37".
    about.push_back(
        {QStringLiteral("Report"),
         QStringLiteral("Report of Fund Utilization and Status of Program/Project Implementation")});
    about.push_back({QStringLiteral("Office"), officeName});
    about.push_back({QStringLiteral("Year"), year});
    about.push_back({QStringLiteral("Quarter"), quarter});
    about.push_back({QStringLiteral("Rows"), QString::number(rows.rowCount())});
    t.about = std::move(about);
    return t;
}

} // namespace quorvel
