#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The command line of quorvel_System, read before any window object exists
// so that --help and --version work without a display.
struct StartOptions
{
    enum class Action {
        Window,  // open the main window
        Report,  // --report-pdf: the headless report takes the whole command line
        Export,  // --export or --export-list: the headless export takes it
        Quarter, // --close-quarter / --reopen-quarter: so does the closing of a quarter
        Help,    // print usage() on stdout, exit 0
        Version, // print versionText() on stdout, exit 0
        Invalid, // print error and usage() on stderr, exit 2
    };

    Action action = Action::Window;
    QString iniPath; // --ini PATH, for the window
    QString error;

    // `arguments` includes the program name first, as argv does. Arguments
    // that do not start with "-" are left to the window ("/acpreview" as the
    // first one switches its preview effect on) and Qt's own start options
    // (-platform, -style, ...) to Qt.
    static StartOptions parse(const QStringList& arguments);
    static QStringList fromArgv(int argc, char** argv);

    static QString usage();
    static QString versionText();
};

} // namespace quorvel
