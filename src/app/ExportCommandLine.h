#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The spreadsheet exports without the window:
//   quorvel_System --export FILE.xlsx|FILE.csv --year YEAR --quarter "N Quarter" --office NAME
//   quorvel_System --export-list FILE --office NAME|--all
// with [--ini PATH]. Exit codes as --report-pdf's: 0 written, 1 failed (the
// reason on stderr, no file left), 2 a wrong command line.
class ExportCommandLine final
{
public:
    static int run(const QStringList& arguments, const QString& defaultIni);
};

} // namespace quorvel
