/*
 * Gives the test process a private home. IsolateUserFolders makes one temporary folder on its
 * first call, points HOME and the XDG folders below it, and unsets the session bus address; any
 * later call returns at once. HomeDir keeps that folder for the whole process, so TestHome and
 * KeepUserFoldersAfterExit act only once it exists.
 */
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace tessel::test {
namespace {

std::unique_ptr<QTemporaryDir> &HomeDir()
{
    // A function-local static made on first use, so the folder outlives every test and is removed
    // at exit unless auto-removal is turned off.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void SetFolderVariable(const char *name, const QString &path)
{
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}

} // namespace

void IsolateUserFolders()
{
    auto &dir = HomeDir();
    if (dir)
        return;
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessel-test-XXXXXX"));
    const QString home = dir->path();
    SetFolderVariable("HOME", home);
    SetFolderVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    SetFolderVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    SetFolderVariable("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    const QString runtime = home + QStringLiteral("/runtime");
    SetFolderVariable("XDG_RUNTIME_DIR", runtime);
    // Owner-only access, as the XDG base directory rules require of the runtime folder.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No test talks to the machine's own session bus (its notifications, its user manager): a test that
    // needs a bus starts a private one.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void KeepUserFoldersAfterExit()
{
    if (HomeDir())
        HomeDir()->setAutoRemove(false);
}

QString TestHome()
{
    return HomeDir() ? HomeDir()->path() : QString();
}

QString SourcePath(const QString &relative)
{
    return QString::fromLocal8Bit(qgetenv("TESSEL_SOURCE_DIR")) + QLatin1Char('/') + relative;
}

} // namespace tessel::test
