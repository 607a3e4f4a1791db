/*
 * Creates new files exclusively, writes and syncs them, and puts a finished file in a target's
 * place with one rename, keeping the old file as a backup when a backup name is given. A private
 * file with a random name is made by CreatePrivateFileNamedLike and filled and synced by
 * WriteFlushAndClose. ReplaceFileWith then renames it over the target and syncs the folder so the
 * rename reaches the disk. FileVersionOf gives device, inode, size and nanosecond modification
 * time, so that two versions can be compared.
 */
#include "platform/file_replacing.h"

#include "platform/byte_paths.h"
#include "platform/file_name_codec.h"
#include "platform/file_writing.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr int kBackupLinkAttempts = 20;

QString RandomLetters(int count)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return text;
}

// Links the file under the backup name through a name of its own, so the file stays in place until its
// replacement takes the name; where links are not possible the file is moved. True when it was moved
// (and must be put back if the replacement fails). Nothing, or a folder, under the name is left alone.
bool KeepAsBackup(const QByteArray &target, const QByteArray &backup)
{
    struct stat status = {};
    if (::lstat(target.constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    // A hard link under a random name, renamed onto backup, replaces an older backup at once while
    // the target keeps its name. Only EEXIST on the link retries with a new name. Any other
    // failure falls back to moving the target itself.
    for (int attempt = 0; attempt < kBackupLinkAttempts; ++attempt) {
        const QByteArray linkName =
            backup + ".tmp-" + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        if (::link(target.constData(), linkName.constData()) == 0) {
            if (::rename(linkName.constData(), backup.constData()) == 0)
                return false;
            ::unlink(linkName.constData());
            break;
        }
        if (errno != EEXIST)
            break;
    }
    return ::rename(target.constData(), backup.constData()) == 0;
}

} // namespace

FileVersion FileVersionOf(const struct stat &status)
{
    // For example, 2 s and 5 ns give 2000000005.
    return FileVersion{true, status.st_dev, status.st_ino, status.st_size,
                       qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

FileVersion FileVersionOf(const QString &fileName)
{
    struct stat status = {};
    if (::stat(EncodeFileName(fileName).constData(), &status) != 0)
        return FileVersion{};
    return FileVersionOf(status);
}

int CreateNewFile(const QString &name, mode_t mode, int &fd)
{
    const QByteArray path = EncodeFileName(name);
    do
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd >= 0 ? 0 : errno;
}

int CreatePrivateFile(const QString &name, int &fd)
{
    return CreateNewFile(name, 0600, fd);
}

int CreatePrivateFileNamedLike(const QString &prefix, QString &name, int &fd)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = prefix + RandomLetters(8);
        const int error = CreatePrivateFile(name, fd);
        // Only EEXIST leads to another random name; any other error ends the search at once.
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int SetPermissionBits(int fd, mode_t bits)
{
    // The & 0777 drops the set-user, set-group and sticky bits.
    return ::fchmod(fd, bits & 0777) == 0 ? 0 : errno;
}

int WriteFlushAndClose(int fd, const QByteArray &bytes)
{
    int error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    const int closeError = CloseFile(fd);
    // The descriptor is always closed, and a write or fsync error is returned before a close
    // error.
    return error != 0 ? error : closeError;
}

void FlushFolderOf(const QString &fileName)
{
    const QByteArray folder = ParentFolderOf(EncodeFileName(fileName));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int ReplaceFileWith(const QString &replacement, const QString &fileName, const QString &backupName)
{
    const QByteArray source = EncodeFileName(replacement);
    const QByteArray target = EncodeFileName(fileName);
    const QByteArray backup = EncodeFileName(backupName);
    const bool movedToBackup = !backupName.isEmpty() && KeepAsBackup(target, backup);
    // On failure the replacement is unlinked and, if the target was moved aside, it is moved back.
    if (::rename(source.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(source.constData());
        if (movedToBackup)
            ::rename(backup.constData(), target.constData());
        return error;
    }
    // A failure to sync the folder is not reported.
    FlushFolderOf(fileName);
    return 0;
}

} // namespace tessel::platform
