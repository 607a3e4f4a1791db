#include "app/data_folder.h"

#include "common/paths.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

namespace tessel::app {
namespace {

// Creates folder and every missing folder above it. A fresh account may not have its configuration
// folder yet; the levels made here are private to the user, as that folder's own rules want.
bool MakeFolderPath(const QString &folder)
{
    if (FolderExists(folder))
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !MakeFolderPath(parent))
        return false;
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    return QDir().mkdir(folder, ownerOnly) || FolderExists(folder);
}

} // namespace

DataFileNames ChooseDataFolder(const QString &programFolder, const QString &appDataFolder)
{
    DataFileNames names{JoinPath(programFolder, QStringLiteral("backupdata.ini")),
                        JoinPath(programFolder, QStringLiteral("BACKUPLOG.TXT"))};
    if (appDataFolder.isEmpty())
        return names;

    const QString dataFolder =
        JoinPath(JoinPath(appDataFolder, QStringLiteral("QuorlanSoftware")), QStringLiteral("TesselBackup"));
    if (MakeFolderPath(QDir::cleanPath(dataFolder))) {
        names.datafilename = JoinPath(dataFolder, QStringLiteral("backupdata.ini"));
        names.logfilename = JoinPath(dataFolder, QStringLiteral("BACKUPLOG.TXT"));
    }
    return names;
}

} // namespace tessel::app
