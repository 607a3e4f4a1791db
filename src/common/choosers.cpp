/*
 * Keeps one installed chooser port in a file-level pointer and forwards each chooser call to it;
 * with none installed, both choosers answer empty.
 */
#include "common/choosers.h"

namespace tessel {
inline namespace common {
namespace {

ChooserPort *installedPort = nullptr;

} // namespace

void InstallChooserPort(ChooserPort *port)
{
    installedPort = port;
}

ChooserPort *InstalledChooserPort()
{
    return installedPort;
}

QString BrowseForFolder(const QString &title, const QString &initialFolder, bool allowNewFolder)
{
    // With no port there is no dialog to show, so the call reports the same empty answer as a
    // cancel.
    if (!installedPort)
        return {};
    return installedPort->BrowseForFolder(title, initialFolder, allowNewFolder);
}

QString ChooseFileToOpen(const QString &title, const QString &filter, const QString &initialFolder)
{
    if (!installedPort)
        return {};
    return installedPort->ChooseFileToOpen(title, filter, initialFolder);
}

} // namespace common
} // namespace tessel
