#pragma once

#include "TableExport.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace quorvel {

class DbResult;
class TDataCon;

// The program list's rows as an export: the grid's shown columns, in its
// order and with its titles.
class ProgramListExport final
{
public:
    static const QVector<ExportColumn>& columns();
    // The result fields of columns(), in that order.
    static const QStringList& fields();

    // The table of `rows` (which must outlive it), on a sheet named after
    // the office shown ("All offices" for every office).
    static ExportTable table(const DbResult& rows, std::unique_ptr<ExportRows>& holder,
                             const QString& officeName, const QString& titleSearch,
                             QVector<std::pair<QString, QString>> about);

    // For the command line: the list as the frame loads it for one office
    // (empty: every office), without a title search.
    static DbResult load(TDataCon& con, const QString& officeid);
    // An office's name by its id (empty when there is none).
    static QString officeName(TDataCon& con, const QString& officeid);

    static const QString kAllOffices;
};

} // namespace quorvel
