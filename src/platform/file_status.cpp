/*
 * Turns stat results into FileStatus records and answers small questions about entries: kind,
 * identity, readability, execute permission, time conversions and free space. StatAt, StatNoFollow
 * and StatFollowing all go through StatWithFlags, which differs between them only by folder and
 * follow flag, while StatOfDescriptor reads what an open descriptor holds. StillUnderName joins
 * both kinds of lookup to tell whether a name still leads to a held file.
 */
#include "platform/file_status.h"

#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessel::platform {

// Anything that is neither a regular file, a directory nor a link falls to Other, so FIFOs,
// sockets and devices share one kind.
EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

FileStatus StatusOf(const struct stat &info)
{
    FileStatus status;
    status.kind = KindOfMode(info.st_mode);
    status.size = quint64(info.st_size);
    status.mtime = info.st_mtim;
    status.atime = info.st_atim;
    status.ctime = info.st_ctim;
    status.mode = info.st_mode;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    status.links = info.st_nlink;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    return status;
}

namespace {

// fstatat of name in folder (AT_FDCWD: the current folder) with flags.
std::optional<FileStatus> StatWithFlags(int folder, const QString &name, int flags, int *error)
{
    struct stat info;
    // On success *error is left as it was; it is written only on failure.
    if (::fstatat(folder, EncodeFileName(name).constData(), &info, flags) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return StatusOf(info);
}

} // namespace

std::optional<FileStatus> StatAt(int folder, const QString &name, int *error)
{
    // With AT_SYMLINK_NOFOLLOW a link reports itself as Link instead of what it points to.
    return StatWithFlags(folder, name, AT_SYMLINK_NOFOLLOW, error);
}

std::optional<FileStatus> StatOfDescriptor(int fd, int *error)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return StatusOf(info);
}

int CanOpenForReadingAt(int folder, const QString &name)
{
    // Non-blocking, so that a FIFO put in the file's place cannot hold the caller.
    const int fd = ::openat(folder, EncodeFileName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::optional<FileStatus> StatNoFollow(const QString &path, int *error)
{
    return StatWithFlags(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, error);
}

std::optional<FileStatus> StatFollowing(const QString &path, int *error)
{
    return StatWithFlags(AT_FDCWD, path, 0, error);
}

bool StillUnderName(int fd, const QString &fileName)
{
    const std::optional<FileStatus> held = StatOfDescriptor(fd);
    // The name is looked up only when the descriptor could be read; a failure of either lookup
    // gives false.
    const std::optional<FileStatus> named = held ? StatNoFollow(fileName) : std::nullopt;
    // Only device and inode are compared, so a file rewritten in place under the same name still
    // counts as the same.
    return named && held->device == named->device && held->inode == named->inode;
}

bool IsRealFolder(const QString &path)
{
    const auto status = StatNoFollow(path);
    return status && status->kind == EntryKind::Folder;
}

bool MayExecute(const QString &path)
{
    // access checks with the real user and group IDs, not the effective ones.
    return ::access(EncodeFileName(path).constData(), X_OK) == 0;
}

quint32 PackedLocalDateTime(const timespec &time)
{
    struct tm local;
    const time_t seconds = time.tv_sec;
    // When the time cannot be converted, a negative one packs as 0 and any other as the largest
    // value, keeping the order.
    if (!::localtime_r(&seconds, &local))
        return seconds < 0 ? 0 : std::numeric_limits<quint32>::max();
    const int year = local.tm_year + 1900;
    if (year < 1980)
        return 0;
    if (year > 2107)
        return std::numeric_limits<quint32>::max();
    // For 2024-03-15 14:30:45, date is 44<<9 | 3<<5 | 15 = 22639 and clock is 14<<11 | 30<<5 | 22
    // = 29654; odd seconds are rounded down.
    const quint32 date = quint32(year - 1980) << 9 | quint32(local.tm_mon + 1) << 5 | quint32(local.tm_mday);
    const quint32 clock =
        quint32(local.tm_hour) << 11 | quint32(local.tm_min) << 5 | quint32(local.tm_sec / 2);
    return date << 16 | clock;
}

qint64 LocalSecondsSinceEpoch(const timespec &time)
{
    struct tm local;
    const time_t seconds = time.tv_sec;
    if (!::localtime_r(&seconds, &local))
        return 0;
    // Adding tm_gmtoff moves UTC seconds to local wall-clock seconds, for example plus 7200 at
    // UTC+2.
    return qint64(seconds) + local.tm_gmtoff;
}

qint64 FreeBytes(const QString &path)
{
    // An injected value, when there is one, is returned without asking the file system.
    if (const auto injected = InjectedFreeBytes(path))
        return *injected;
    struct statvfs info;
    if (::statvfs(EncodeFileName(path).constData(), &info) != 0)
        return -1;
    // f_bavail counts the blocks free to unprivileged users, so 1000 blocks of 4096 bytes give
    // 4096000.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

qint64 FreeBytesAt(int fd, const QString &shownPath)
{
    if (const auto injected = InjectedFreeBytes(shownPath))
        return *injected;
    struct statvfs info;
    if (::fstatvfs(fd, &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

} // namespace tessel::platform
