#include "ProgramListExport.h"

#include "ChainRules.h"
#include "DataConn.h"
#include "TransactionListModel.h"

namespace quorvel {

const QString ProgramListExport::kAllOffices = QStringLiteral("All offices");

namespace {

ExportKind kindOf(const QString& field)
{
    if (field == QLatin1String("bud_year"))
        return ExportKind::Integer;
    if (field == QLatin1String("appropriation") || field == QLatin1String("obligation") ||
        field == QLatin1String("disbursement"))
        return ExportKind::Amount;
    if (field == QLatin1String("estimate_comp"))
        return ExportKind::MonthDate;
    return ExportKind::Text;
}

struct ListColumns
{
    QVector<ExportColumn> columns;
    QStringList fields;
    ListColumns()
    {
        // The grid's own column list, so the export cannot drift from it.
        const TransactionListModel model;
        for (const GridListModel::GridColumn& c : model.gridColumns()) {
            if (!*c.title)
                continue;
            const QString field = QString::fromLatin1(c.field);
            columns.push_back({QString::fromLatin1(c.title), kindOf(field)});
            fields.push_back(field);
        }
    }
};

const ListColumns& listColumns()
{
    static const ListColumns columns;
    return columns;
}

} // namespace

const QVector<ExportColumn>& ProgramListExport::columns()
{
    return listColumns().columns;
}

const QStringList& ProgramListExport::fields()
{
    return listColumns().fields;
}

ExportTable ProgramListExport::table(const DbResult& rows, std::unique_ptr<ExportRows>& holder,
                                     const QString& officeName, const QString& titleSearch,
                                     QVector<std::pair<QString, QString>> about)
{
    holder = std::make_unique<ResultExportRows>(rows, fields());
    ExportTable t;
    t.sheetName = officeName.isEmpty() ? kAllOffices : officeName;
    t.columns = columns();
    t.rows = holder.get();
    about.push_back({QStringLiteral("List"), QStringLiteral("Programs and projects")});
    about.push_back({QStringLiteral("Office"), t.sheetName});
    about.push_back({QStringLiteral("Title search"),
                     titleSearch.isEmpty() ? QStringLiteral("(none)") : titleSearch + QStringLiteral("…")});
    about.push_back({QStringLiteral("Rows"), QString::number(rows.rowCount())});
    t.about = std::move(about);
    return t;
}

DbResult ProgramListExport::load(TDataCon& con, const QString& officeid)
{
    if (officeid.isEmpty())
        return con.execNamed(TDataCon::kTransactionsSql + QLatin1Char('\n') + ChainRules::kAllSuffix, {});
    return con.execNamed(TDataCon::kTransactionsSql + QLatin1Char('\n') + ChainRules::kOfficeSuffix,
                         {{QStringLiteral("value"), officeid}});
}

QString ProgramListExport::officeName(TDataCon& con, const QString& officeid)
{
    const DbResult r =
        con.exec(QStringLiteral("SELECT off_name FROM offices WHERE officeid::text = $1"), {officeid});
    return r.text(QStringLiteral("off_name"));
}

} // namespace quorvel
