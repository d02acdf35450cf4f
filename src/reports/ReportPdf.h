#pragma once

#include "ReportRenderer.h"

#include <QString>

namespace quorvel {

class ReportDocument;

// Writes every page of the report to a PDF file (936 x 612 pt pages). The
// file appears only when it is complete: a failure leaves no partial file
// and throws QuorvelError with the reason. `progress` may cancel, which
// returns false and leaves no file either.
bool writeReportPdf(const ReportDocument& document, const QString& fileName,
                    const ReportRenderer::Progress& progress = {});

} // namespace quorvel
