#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The headless report: quorvel_System --report-pdf FILE --year YEAR
// --quarter "N Quarter" --office "OFFICE NAME" [--ini PATH].
class ReportCommandLine final
{
public:
    // True when the program was started to write the report.
    static bool requested(int argc, char** argv);
    // Connects with the settings file, renders the report and writes the PDF.
    // Returns the exit code; every error goes to stderr.
    static int run(const QStringList& arguments, const QString& defaultIni);
};

} // namespace quorvel
