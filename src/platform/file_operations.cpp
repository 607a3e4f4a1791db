#include "platform/file_operations.h"

#include "platform/file_name_codec.h"
#include "platform/file_status.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

int MakeFolderLevels(const QByteArray &path)
{
    // Most folders have a parent already: try the folder itself first and climb only when needed.
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    struct stat info;
    if (error == EEXIST)
        return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf('/');
    if (error != ENOENT || slash <= 0)
        return error;
    if (const int parentError = MakeFolderLevels(path.left(slash)))
        return parentError;
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return errno;
}

} // namespace

int MakeFolderPath(const QString &path)
{
    QByteArray full = EncodeFileName(path);
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    if (full.isEmpty())
        return ENOENT;
    return MakeFolderLevels(full);
}

int MakeRealFolderBelow(const QString &base, const QString &relative)
{
    if (const int error = MakeFolderPath(base))
        return error;
    int folder = ::open(EncodeFileName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    // Each level is opened from the one above without following a link, so no step can be led
    // elsewhere, even by a link put in place while the folders are made.
    const auto openLevel = [&folder](const QByteArray &name) {
        return ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };
    int error = 0;
    for (const QByteArray &name : EncodeFileName(relative).split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        int next = openLevel(name);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(folder, name.constData(), 0777) != 0 && errno != EEXIST) {
                error = errno;
                break;
            }
            next = openLevel(name);
        }
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat info;
            if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(info.st_mode)) {
                error = ENOTDIR;
                break;
            }
            if (::unlinkat(folder, name.constData(), 0) != 0 ||
                ::mkdirat(folder, name.constData(), 0777) != 0) {
                error = errno;
                break;
            }
            next = openLevel(name);
        }
        if (next < 0) {
            error = errno;
            break;
        }
        ::close(folder);
        folder = next;
    }
    ::close(folder);
    return error;
}

bool RemoveFile(const QString &path)
{
    return ::unlink(EncodeFileName(path).constData()) == 0;
}

bool RemoveEmptyFolder(const QString &path)
{
    return ::rmdir(EncodeFileName(path).constData()) == 0;
}

int RenameLetterCase(const QString &from, const QString &to)
{
    const QByteArray source = EncodeFileName(from);
    const QByteArray target = EncodeFileName(to);
    const qsizetype slash = source.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : source.left(slash + 1);
    static std::mt19937_64 random{std::random_device{}()};
    struct stat info;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray middle = folder + ".tessel-rename-" + QByteArray::number(quint64(random()), 36);
        if (::lstat(middle.constData(), &info) == 0)
            continue;
        if (::rename(source.constData(), middle.constData()) != 0)
            return errno;
        // With the entry gone from its old name, to must name nothing, or it is another entry.
        int result =
            ::renameat2(AT_FDCWD, middle.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) { // a file system without the flag (FUSE, some network ones)
            result = ::lstat(target.constData(), &info) == 0
                         ? (errno = EEXIST, -1)
                         : ::rename(middle.constData(), target.constData());
        }
        if (result != 0) {
            const int error = errno;
            ::rename(middle.constData(), source.constData());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

bool MakeOwnerWritable(const QString &path)
{
    const auto status = StatNoFollow(path);
    if (!status || status->kind == EntryKind::Link)
        return false;
    const mode_t wanted = status->mode | (status->kind == EntryKind::Folder ? S_IRWXU : S_IWUSR);
    return ::chmod(EncodeFileName(path).constData(), wanted & 07777) == 0;
}

bool MoveToTrash(const QString &path)
{
    const auto status = StatNoFollow(path);
    if (!status || status->kind == EntryKind::Folder)
        return false;
    // The trash works with Qt's own name encoding; a name it would change cannot be found by it.
    if (QFile::encodeName(path) != EncodeFileName(path))
        return false;
    // Without the data folder, Qt 6.4 "trashes" into the current folder and reports success.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || MakeFolderPath(dataFolder) != 0)
        return false;
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash))
        return false;
    return QDir::isAbsolutePath(pathInTrash);
}

} // namespace tessel::platform
