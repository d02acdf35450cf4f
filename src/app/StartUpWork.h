#pragma once

#include <QString>
#include <functional>

namespace quorvel {

class TDataCon;

// The start-up work behind the start-up window: every query of the data
// module run once, then the look for a newer published version.
class StartUpWork final
{
public:
    // What the update check found and did.
    enum class Update {
        Current,          // no newer version published
        UpdaterRunning,   // newer version recorded; the running updater takes it
        UpdaterStarted,   // newer version recorded and the updater started
        UpdaterNotStarted // newer version recorded; the updater could not be started
    };

    // A running updater listens on this local socket name.
    static const QString kUpdaterSocket;

    // `iniPath`: the settings file that receives upControl/versionup;
    // `programDir`: where the updater lies beside the program.
    StartUpWork(QString iniPath, QString programDir)
        : m_iniPath(std::move(iniPath)), m_programDir(std::move(programDir))
    {
    }

    // Runs every query of the data module in creation order; `progress`
    // receives "Loding <name>..." before each. The statements go to the
    // server in one round trip, and their rows are not kept: nothing shows
    // them, and each list reloads when its frame opens.
    static void warmUp(TDataCon& data, const std::function<void(const QString&)>& progress);

    // The warm-up and the update check's statements sent right after the
    // connection: their results wait for warmUpAndFindUpdate with the same
    // data module and version, which then needs no round trip of its own
    // (and waits for a fetch still in flight). beginFetchAhead marks the
    // fetch as coming before it is started on another thread.
    static void beginFetchAhead(TDataCon& data, const QString& currentversion);
    static void fetchAhead(TDataCon& data, const QString& currentversion);

    // The warm-up followed by the update check's statement, all in the same
    // round trip (none when fetched ahead): the lowest published version
    // above `currentversion`, empty if none.
    static QString warmUpAndFindUpdate(TDataCon& data, const QString& currentversion,
                                       const std::function<void(const QString&)>& progress);

    // A newer version found goes to upControl/versionup and the updater
    // named `apps` is started unless one already runs.
    Update recordUpdate(const QString& version, const QString& apps) const;

    // The lowest published version above `currentversion`, empty if none.
    static QString newerVersion(TDataCon& data, const QString& currentversion);

    // The whole update check: a newer version goes to upControl/versionup
    // and the updater named `apps` is started unless one already runs.
    Update checkForUpdate(TDataCon& data, const QString& currentversion, const QString& apps) const;

    static bool updaterRunning();

private:
    QString m_iniPath;
    QString m_programDir;
};

} // namespace quorvel
