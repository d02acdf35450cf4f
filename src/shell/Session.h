#pragma once

#include <QString>

namespace quorvel {

// Program-wide values shared by the windows.
struct Session
{
    QString IniName;    // full path of the settings file
    QString orig_trans; // base text of the program list query
    QString userid;     // signed-in account
    QString officeid;   // its office
    QString pid;        // this client's server process id
};

Session& session();

// The program's short date format, used wherever a date becomes text
// without a format of its own.
inline const QString kShortDateFormat = QStringLiteral("MM/dd/yyyy");

} // namespace quorvel
