/*
 * Holds the program and data folders in file-level strings set by start-up or tests, and derives
 * the configuration and documents folders from the environment and Qt's standard paths.
 */
#include "common/program_folders.h"

#include "common/paths.h"
#include "platform/program_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tessel {
inline namespace common {
namespace {

QString programFolder;
QString dataFolder;

QString ExecutableFolder()
{
    // Before a QCoreApplication exists the folder comes from the platform's running-program path;
    // an empty answer leaves the program folder empty.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString executable = platform::RunningProgramFile();
    return executable.isEmpty() ? QString() : ParentFolder(executable);
}

} // namespace

void InitProgramFolder()
{
    SetProgramFolder(ExecutableFolder());
}

void SetProgramFolder(const QString &folder)
{
    // AddBackslash keeps an empty folder empty, so a failed lookup leaves ProgramFolder empty
    // rather than "/".
    programFolder = AddBackslash(folder);
}

QString ProgramFolder()
{
    return programFolder;
}

QString AppDataFolder()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and ~/.config is used instead.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return StripBackslash(configured);
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return {};
    return JoinPath(home, QStringLiteral(".config"));
}

QString SpecialFolder(int csidl)
{
    switch (csidl) {
    case kCsidlAppData:
        return AppDataFolder();
    case kCsidlPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    default:
        return {};
    }
}

void SetDataFolder(const QString &folder)
{
    dataFolder = folder;
}

QString DataFolder()
{
    return dataFolder;
}

bool IsDeveloperMachine()
{
    if (dataFolder.isEmpty())
        return false;
    return FileExists(JoinPath(dataFolder, QStringLiteral("developer-machine")));
}

} // namespace common
} // namespace tessel
