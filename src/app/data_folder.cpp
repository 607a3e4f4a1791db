/*
 * Chooses where the settings file and the log live, and checks that nobody else controls them.
 * ChooseDataFolder builds QuorlanSoftware/TesselBackup under the configuration folder, creating
 * missing levels for the owner only, and otherwise keeps both files beside the program.
 * DataFolderRefusal checks both files, then each folder from the data folder up to the root. It
 * stops at the first entry that is owned by someone other than this user or root, or that every
 * user may write without the sticky bit.
 */
#include "app/data_folder.h"

#include "common/paths.h"

#include "platform/file_status.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::app {
namespace {

// Creates folder and every missing folder above it. A fresh account may not have its configuration
// folder yet; the levels made here are private to the user, as that folder's own rules want.
bool MakeFolderPath(const QString &folder)
{
    if (FolderExists(folder))
        return true;
    const QString parent = QFileInfo(folder).path();
    // The recursion ends at the root, whose path() is itself; reaching it without finding an
    // existing folder fails.
    if (parent == folder || !MakeFolderPath(parent))
        return false;
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // mkdir may fail because another process made the folder meanwhile; the second existence check
    // accepts that.
    return QDir().mkdir(folder, ownerOnly) || FolderExists(folder);
}

QString UserText(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    const QString number = QString::number(uid);
    if (entry)
        return QString::fromLocal8Bit(entry->pw_name) + QStringLiteral(" (") + number + QLatin1Char(')');
    return QStringLiteral("user ") + number;
}

bool TrustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Why the entry at path is not the user's own, or empty; a missing entry is fine.
QString ForeignEntry(const QString &path, const QString &what)
{
    const std::optional<platform::FileStatus> status = platform::StatFollowing(path);
    if (!status)
        return QString();
    if (!TrustedOwner(status->owner))
        return what + QLatin1Char(' ') + path + QStringLiteral(" belongs to ") + UserText(status->owner) +
               QStringLiteral(", not to ") + UserText(::geteuid());
    const bool folder = status->kind == platform::EntryKind::Folder;
    // A sticky folder such as /tmp passes even when every user may write it.
    if ((status->mode & S_IWOTH) && !(folder && (status->mode & S_ISVTX)))
        return what + QLatin1Char(' ') + path + QStringLiteral(" may be changed by every user");
    return QString();
}

} // namespace

QString DataFolderRefusal(const DataFileNames &names)
{
    const QString folder = QFileInfo(names.datafilename).path();
    QString reason = ForeignEntry(names.datafilename, QStringLiteral("The settings file"));
    if (reason.isEmpty())
        reason = ForeignEntry(names.logfilename, QStringLiteral("The backup log"));
    // Walks upwards until a reason turns up or the root has been checked:
    // /home/u/.config/QuorlanSoftware/TesselBackup checks six folders, ending at "/".
    for (QString level = folder; reason.isEmpty();) {
        reason = ForeignEntry(level, level == folder ? QStringLiteral("The data folder")
                                                     : QStringLiteral("The folder"));
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    if (reason.isEmpty())
        return QString();
    return reason + QStringLiteral(
                        ". The program does not use a data folder that someone else controls. Run it as the "
                        "user the folder belongs to, or set XDG_CONFIG_HOME to a folder of your own.");
}

DataFileNames ChooseDataFolder(const QString &programFolder, const QString &appDataFolder)
{
    DataFileNames names{JoinPath(programFolder, QStringLiteral("backupdata.ini")),
                        JoinPath(programFolder, QStringLiteral("BACKUPLOG.TXT"))};
    if (appDataFolder.isEmpty())
        return names;

    const QString dataFolder =
        JoinPath(JoinPath(appDataFolder, QStringLiteral("QuorlanSoftware")), QStringLiteral("TesselBackup"));
    // When the folders cannot be made, the names stay beside the program, so both files still
    // share one folder.
    if (MakeFolderPath(QDir::cleanPath(dataFolder))) {
        names.datafilename = JoinPath(dataFolder, QStringLiteral("backupdata.ini"));
        names.logfilename = JoinPath(dataFolder, QStringLiteral("BACKUPLOG.TXT"));
    }
    return names;
}

} // namespace tessel::app
