#pragma once

#include <QString>

// How the help viewer hands an address or a document to the desktop: the desktop's opener (xdg-open) is
// started with that one argument and nothing else, and when it cannot be started or reports that it
// failed, the user is told. What may be handed over at all is decided before (help_links.h).
namespace tessel::help {

class HelpOpenerPort
{
public:
    virtual ~HelpOpenerPort() = default;
    virtual void Open(const QString &target) = 0;
};

// Installs the opener for all later calls; nullptr restores the desktop's. The caller keeps ownership
// and must uninstall a port before destroying it.
void InstallHelpOpenerPort(HelpOpenerPort *port);
HelpOpenerPort *InstalledHelpOpenerPort();

void OpenHelpTarget(const QString &target);

// What the user is told when xdg-open ends with this exit code (its documented codes), or could not be
// started at all (-1).
QString HelpOpenFailure(const QString &target, int exitCode);

} // namespace tessel::help
