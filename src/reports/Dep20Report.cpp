#include "Dep20Report.h"

#include "DataConn.h"

namespace quorvel {

std::shared_ptr<const ReportDocument> TDep20Report::PrintToDevices()
{
    TQuery* const query = DataCon ? DataCon->Dep20ReportQuery : nullptr;
    if (!query)
        return std::make_shared<const ReportDocument>(std::vector<ReportRow>{}, ppLabel3);
    if (m_last && query->openSerial() != 0 && query->openSerial() == m_lastSerial) {
        // The same rows; only the quarter line may have changed.
        if (m_last->quarterLine() != ppLabel3)
            m_last = m_last->withQuarterLine(ppLabel3);
        return m_last;
    }
    m_last = ReportDocument::fromResult(query->result(), ppLabel3);
    m_lastSerial = query->openSerial();
    query->close();
    return m_last;
}

TDep20Report& Dep20Report()
{
    static TDep20Report report;
    return report;
}

} // namespace quorvel
