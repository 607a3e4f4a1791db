/*
 * Forwards both launch calls to the installed launcher port, or to a file-level system launcher
 * when none is installed, copying the failure reason out only when the caller asked for it.
 */
#include "common/shell.h"

#include "common/system_launcher.h"

namespace tessel {
inline namespace common {
namespace {

SystemLauncher systemLauncher;
LauncherPort *installedPort = nullptr;

LauncherPort &Port()
{
    return installedPort ? *installedPort : systemLauncher;
}

} // namespace

void InstallLauncherPort(LauncherPort *port)
{
    installedPort = port;
}

LauncherPort *InstalledLauncherPort()
{
    return installedPort;
}

bool ShellOpen(const LaunchRequest &request, QString *errorText)
{
    // Ports always get a real string to fill, so callers may pass null without ports checking for
    // it.
    QString reason;
    const bool started = Port().ShellOpen(request, &reason);
    if (!started && errorText)
        *errorText = reason;
    return started;
}

bool RunAndWait(const LaunchRequest &request, QString *errorText)
{
    QString reason;
    const bool started = Port().RunAndWait(request, &reason);
    if (!started && errorText)
        *errorText = reason;
    return started;
}

} // namespace common
} // namespace tessel
