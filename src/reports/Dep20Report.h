#pragma once

#include "ReportDocument.h"

#include <QString>
#include <memory>

namespace quorvel {

// The report object beside the data module's report query. It lives for the
// whole run, so the quarter line outlives each report frame.
class TDep20Report final
{
public:
    // The report's third title line.
    QString ppLabel3 = kQuarterLineDefault;

    // Lays out the pages from the rows the report query fetched last. The
    // document takes those rows over: the query lets go of them, and the
    // document lets go once it has laid them out. Asked again before the
    // query runs again, it gives the same rows.
    std::shared_ptr<const ReportDocument> PrintToDevices();

private:
    std::shared_ptr<const ReportDocument> m_last;
    quint64 m_lastSerial = 0;
};

TDep20Report& Dep20Report();

} // namespace quorvel
