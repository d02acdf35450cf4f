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

    // Lays out the pages from the rows the report query fetched last.
    std::shared_ptr<const ReportDocument> PrintToDevices() const;
};

TDep20Report& Dep20Report();

} // namespace quorvel
