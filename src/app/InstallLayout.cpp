#include "InstallLayout.h"

#include "QuorvelVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvel {

SettingsSources InstallLayout::currentSources(const QString& commandLinePath)
{
    SettingsSources s;
    s.commandLinePath = commandLinePath;
    s.environmentPath = qEnvironmentVariable("QUORVEL_INI");
    s.executableDir = QCoreApplication::applicationDirPath();
    s.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    s.home = QDir::homePath();
    return s;
}

QString InstallLayout::settingsFile(const SettingsSources& sources)
{
    const QString fileName = QLatin1String(kSettingsFileName);
    if (!sources.commandLinePath.isEmpty())
        return sources.commandLinePath;
    if (!sources.environmentPath.isEmpty())
        return sources.environmentPath;
    const QString beside = QDir(sources.executableDir).filePath(fileName);
    if (QFileInfo::exists(beside) || !isInstalled(sources.executableDir))
        return beside;
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    const QString configHome = QDir::isAbsolutePath(sources.configHome)
                                   ? sources.configHome
                                   : QDir(sources.home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(configHome + QStringLiteral("/quorvel/") + fileName);
}

bool InstallLayout::isInstalled(const QString& executableDir)
{
    return QFileInfo(dataDir(executableDir)).isDir();
}

QString InstallLayout::dataDir(const QString& executableDir)
{
    return QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral(QUORVEL_DATA_FROM_BIN)));
}

QString InstallLayout::skinDirectory(const QString& executableDir)
{
    const QString beside = QDir(executableDir).filePath(QStringLiteral("Skins"));
    if (QFileInfo(beside).isDir() || !isInstalled(executableDir))
        return beside;
    return QDir(dataDir(executableDir)).filePath(QStringLiteral("Skins"));
}

} // namespace quorvel
