#include "Dep20Report.h"

#include "DataConn.h"

namespace quorvel {

std::shared_ptr<const ReportDocument> TDep20Report::PrintToDevices() const
{
    std::vector<ReportRow> rows;
    if (DataCon && DataCon->Dep20ReportQuery)
        rows = reportRows(DataCon->Dep20ReportQuery->result());
    return std::make_shared<const ReportDocument>(std::move(rows), ppLabel3);
}

TDep20Report& Dep20Report()
{
    static TDep20Report report;
    return report;
}

} // namespace quorvel
