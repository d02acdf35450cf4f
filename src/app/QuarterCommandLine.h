#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Closing and reopening a quarter from administrators' scripts:
//   quorvel_System --close-quarter --year Y --quarter "N Quarter" --office NAME --user NAME [--ini PATH]
//   quorvel_System --reopen-quarter ... --reason TEXT
// The command acts for a level-1 account whose password comes from
// $QUORVEL_PASSWORD or, without it, from standard input (not echoed on a
// terminal), checked as the sign-in checks it. Lives in app because it
// signs in (accounts) and closes a report's quarter (reports).
class QuarterCommandLine final
{
public:
    // True when the program was started to close or reopen a quarter.
    static bool requested(const QStringList& arguments);
    // Returns the exit code: 0 done, 1 refused or failed (nothing changed),
    // 2 wrong command line. Every message goes to stderr, the result to stdout.
    static int run(const QStringList& arguments, const QString& defaultIni);
};

} // namespace quorvel
