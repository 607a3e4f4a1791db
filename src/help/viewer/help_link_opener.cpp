/*
 * Routes every help target to one opener: the installed port if there is one, otherwise a static
 * default that runs xdg-open in the background. The default starts the opener without waiting on
 * it and reports any failure later through ShowInformation, with the text built by
 * HelpOpenFailure. The process is parented to the application object rather than to a window, so
 * closing help does not cut it off, and it deletes itself once it has ended or failed to start.
 */
#include "help/viewer/help_link_opener.h"

#include "common/messages.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace tessel::help {
namespace {

HelpOpenerPort *installedPort = nullptr;

// The opener used when no port is installed.
class DesktopOpener final : public HelpOpenerPort
{
public:
    void Open(const QString &target) override
    {
        // findExecutable searches PATH; when nothing is found, the user gets the "could not be
        // started" text (-1) and no process is made.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            ShowInformation(HelpOpenFailure(target, -1));
            return;
        }
        // The opener often hands over and ends at once, but may also wait for the program it started;
        // its answer comes whenever it ends, and the window goes on meanwhile.
        auto *process = new QProcess(QCoreApplication::instance());
        process->setProgram(opener);
        process->setArguments({target});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // A crashed opener is reported as code 4, which falls to the default reason; a clean exit
        // with code 0 says nothing.
        QObject::connect(process, &QProcess::finished, process,
                         [process, target](int exitCode, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if (status != QProcess::NormalExit || exitCode != 0)
                                 ShowInformation(
                                     HelpOpenFailure(target, status == QProcess::NormalExit ? exitCode : 4));
                         });
        // Only a failure to start is answered here, because in that case finished is never
        // emitted, so the process must be deleted here as well.
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, target](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             ShowInformation(HelpOpenFailure(target, -1));
                         });
        process->start();
    }
};

// A static instance, so OpenHelpTarget always has an opener even when no port has been installed.
DesktopOpener desktopOpener;

} // namespace

void InstallHelpOpenerPort(HelpOpenerPort *port)
{
    installedPort = port;
}

HelpOpenerPort *InstalledHelpOpenerPort()
{
    return installedPort;
}

void OpenHelpTarget(const QString &target)
{
    (installedPort ? *installedPort : desktopOpener).Open(target);
}

// For example, code 3 gives "No program to open it was found."; 1, 4 or any other unlisted code
// gives the generic failure reason.
QString HelpOpenFailure(const QString &target, int exitCode)
{
    QString reason;
    switch (exitCode) {
    case -1:
        reason = QStringLiteral("The desktop's opener (xdg-open) could not be started.");
        break;
    case 2:
        reason = QStringLiteral("It does not exist.");
        break;
    case 3:
        reason = QStringLiteral("No program to open it was found.");
        break;
    default:
        reason = QStringLiteral("The program that should open it reported a failure.");
        break;
    }
    return QStringLiteral("Could not open:\r\n\r\n") + target + QStringLiteral("\r\n\r\n") + reason;
}

} // namespace tessel::help
