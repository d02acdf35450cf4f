#pragma once

#include "TableExport.h"

#include <QVariantMap>
#include <memory>

namespace quorvel {

class DbResult;
class TDataCon;

// The quarterly report's rows as an export: the report's printed columns
// with its column titles.
class ReportExport final
{
public:
    static const QVector<ExportColumn>& columns();

    // The report query's rows for its parameters (value, value1, officeid),
    // fetched afresh so that the preview's rows stay as they are.
    static DbResult load(TDataCon& con, const QVariantMap& params);

    // The table of `rows` (which must outlive it), on a sheet named after
    // the office.
    static ExportTable table(const DbResult& rows, std::unique_ptr<ExportRows>& holder,
                             const QString& officeName, const QString& year, const QString& quarter,
                             QVector<std::pair<QString, QString>> about);
};

} // namespace quorvel
