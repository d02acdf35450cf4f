#pragma once

#include <QString>

namespace quorvel {

// What decides where the settings file is: the command line, the
// environment and the folder the executable runs from.
struct SettingsSources
{
    QString commandLinePath; // --ini PATH
    QString environmentPath; // $QUORVEL_INI
    QString executableDir;
    QString configHome; // $XDG_CONFIG_HOME
    QString home;       // $HOME
};

// Where the program finds its files. A build tree keeps everything beside
// the executable; an installed program (bin/ next to share/quorvel/) takes
// its skins from the shared folder and keeps its settings in the user's
// configuration folder, since /usr/bin is not writable for users.
class InstallLayout final
{
public:
    static constexpr const char* kSettingsFileName = "System_Control.ini";

    // The running program's sources: its folder, QUORVEL_INI, XDG_CONFIG_HOME, HOME.
    static SettingsSources currentSources(const QString& commandLinePath = {});

    // The first of: the command-line path, $QUORVEL_INI, the file beside
    // the executable when it exists there (or always, in a build tree), then
    // $XDG_CONFIG_HOME/quorvel/System_Control.ini (~/.config when unset or
    // not absolute).
    static QString settingsFile(const SettingsSources& sources);

    // True when the executable's folder has the installed shared folder beside it.
    static bool isInstalled(const QString& executableDir);
    // <prefix>/share/quorvel seen from the executable's folder.
    static QString dataDir(const QString& executableDir);
    // "Skins" beside the executable when that folder exists, else the
    // installed one; a build tree without it keeps the beside path.
    static QString skinDirectory(const QString& executableDir);
};

} // namespace quorvel
