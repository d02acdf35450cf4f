#pragma once

#include <QString>

namespace quorvel {

class ReportDocument;

// Writes every page of the report to a PDF file (936 x 612 pt pages). The
// file appears only when it is complete: a failure leaves no partial file
// and throws QuorvelError with the reason.
void writeReportPdf(const ReportDocument& document, const QString& fileName);

} // namespace quorvel
