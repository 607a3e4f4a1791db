#pragma once

#include <QString>

// Opening documents, folders and links, and starting programs. Callers go through ShellOpen and
// RunAndWait; what actually starts is decided by the installed LauncherPort (the system launcher
// unless a test installs its own), so tests see the exact file, parameters and verb.
namespace tessel {
inline namespace common {

struct LaunchRequest
{
    QString file{};          // a document, folder, program or link
    QString parameters{};    // split like a shell does when a program is started
    QString workingFolder{}; // empty: the current folder
    bool elevate = false;    // start with administrator rights

    QString Verb() const { return elevate ? QStringLiteral("runas") : QStringLiteral("open"); }
};

class LauncherPort
{
public:
    virtual ~LauncherPort() = default;
    // Starts the request and returns at once: true when the start succeeded, else false with the reason
    // in errorText.
    virtual bool ShellOpen(const LaunchRequest &request, QString *errorText) = 0;
    // Starts the request and returns only after the started process has ended, keeping the event
    // loop running meanwhile: true when the start succeeded (the exit code is not looked at), else
    // false with the reason in errorText.
    virtual bool RunAndWait(const LaunchRequest &request, QString *errorText) = 0;
};

// Installs the launcher for all later calls; nullptr restores the system launcher. The caller keeps
// ownership and must uninstall a port before destroying it.
void InstallLauncherPort(LauncherPort *port);
LauncherPort *InstalledLauncherPort();

// Through the installed port. Never shows anything: the caller decides whether to show the reason a
// start failed (errorText may be null).
bool ShellOpen(const LaunchRequest &request, QString *errorText = nullptr);
bool RunAndWait(const LaunchRequest &request, QString *errorText = nullptr);

} // namespace common
} // namespace tessel
