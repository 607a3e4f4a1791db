/*
 * Carries out the entry changes declared in the header with Linux system calls, turning each
 * QString into bytes with EncodeFileName and returning 0 or an errno. The path calls work on names
 * as typed; the ...At calls work relative to a held folder descriptor. Tree removal opens each
 * inner folder below its parent with OpenFolderBelow, empties it depth first and only then removes
 * it by name. RenameLetterCaseAt and OpenOrMakeFolderBelow retry in bounded loops when a name is
 * taken or freed between their steps.
 */
#include "platform/file_operations.h"

#include "platform/byte_paths.h"
#include "platform/directory_listing.h"
#include "platform/file_metadata.h"
#include "platform/file_name_codec.h"
#include "platform/temporary_entries.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel::platform {

namespace {

// Makes path and its missing ancestors by recursion: on ENOENT the parent is made first, then path
// is tried again. For "a/b/c" with only "a" present, mkdir("a/b/c") fails with ENOENT, the
// recursion makes "a/b", and the second mkdir makes "a/b/c". Climbing stops at "." or "/", whose
// error is returned as is.
int MakeFolderLevels(const QByteArray &path)
{
    // Most folders have a parent already: try the folder itself first and climb only when needed.
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    struct stat info;
    // An existing entry counts only when stat, which follows links, finds a folder; anything else
    // gives ENOTDIR.
    if (error == EEXIST)
        return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const QByteArray parent = ParentFolderOf(path);
    if (error != ENOENT || parent == "." || parent == "/")
        return error;
    if (const int parentError = MakeFolderLevels(parent))
        return parentError;
    // EEXIST here means another process made the folder between the two tries, which is accepted
    // if it is a folder.
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return errno;
}

// Non-folders are unlinked. Each inner folder is opened below this one, given owner read, write
// and search, emptied one level deeper and then removed. A failure does not stop the loop: the
// rest is still removed, and the last error met is returned. ENOENT counts as done, since the
// entry is gone either way.
int RemoveContents(int folder, int depth)
{
    // Deep enough for any tree a path can name; a deeper one is someone's trap, not a backup.
    if (depth > 4096)
        return ELOOP;
    std::vector<DirectoryEntry> entries;
    if (const int error = ListDirectory(folder, QString(), ListDetail::KindOnly, entries))
        return error;
    int result = 0;
    for (const DirectoryEntry &entry : entries) {
        const QByteArray name = EncodeFileName(entry.name);
        if (entry.status.kind != EntryKind::Folder) {
            if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
                result = errno;
            continue;
        }
        FolderHandle inner;
        if (const int error = OpenFolderBelow(folder, name, inner)) {
            result = error;
            continue;
        }
        ::fchmod(inner.fd(), S_IRWXU); // a read-only folder of our own cannot be emptied otherwise
        if (const int error = RemoveContents(inner.fd(), depth + 1))
            result = error;
        else if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            result = errno;
    }
    return result;
}

} // namespace

// Trailing slashes are dropped, but a lone "/" is kept, so "a/b//" becomes "a/b".
int MakeFolderPath(const QString &path)
{
    QByteArray full = EncodeFileName(path);
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    if (full.isEmpty())
        return ENOENT;
    return MakeFolderLevels(full);
}

int RemoveFile(const QString &path)
{
    return ::unlink(EncodeFileName(path).constData()) == 0 ? 0 : errno;
}

int RemoveEmptyFolder(const QString &path)
{
    return ::rmdir(EncodeFileName(path).constData()) == 0 ? 0 : errno;
}

int MakeSymbolicLink(const QString &target, const QString &linkName)
{
    return ::symlink(EncodeFileName(target).constData(), EncodeFileName(linkName).constData()) == 0 ? 0
                                                                                                    : errno;
}

int RenameEntry(const QString &from, const QString &to)
{
    return ::rename(EncodeFileName(from).constData(), EncodeFileName(to).constData()) == 0 ? 0 : errno;
}

int RemoveFileAt(int folder, const QString &name)
{
    return ::unlinkat(folder, EncodeFileName(name).constData(), 0) == 0 ? 0 : errno;
}

int RemoveEmptyFolderAt(int folder, const QString &name)
{
    return ::unlinkat(folder, EncodeFileName(name).constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int RemoveTreeAt(int folder, const QString &name)
{
    const QByteArray bytes = EncodeFileName(name);
    FolderHandle inner;
    // ELOOP or ENOTDIR means the name is a link or not a folder, so it is unlinked as an entry and
    // nothing it points at is touched.
    const int opened = OpenFolderBelow(folder, bytes, inner);
    if (opened == ELOOP || opened == ENOTDIR)
        return ::unlinkat(folder, bytes.constData(), 0) == 0 ? 0 : errno;
    if (opened)
        return opened;
    ::fchmod(inner.fd(), S_IRWXU);
    if (const int error = RemoveContents(inner.fd(), 0))
        return error;
    return ::unlinkat(folder, bytes.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int MakeOwnerWritableAt(int folder, const QString &name)
{
    // The entry is held first and changed through that hold, so a name swapped meanwhile for a link to
    // something else changes nothing: the link is seen, and nothing is followed.
    const int held = ::openat(folder, EncodeFileName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno;
    struct stat info;
    int result = 0;
    if (::fstat(held, &info) != 0) {
        result = errno;
    } else if (S_ISLNK(info.st_mode)) {
        result = ELOOP;
    } else {
        // For example, a folder at 0555 becomes 0755 and a file at 0444 becomes 0644; & 07777
        // keeps only the permission and special bits.
        const mode_t wanted = (info.st_mode | (S_ISDIR(info.st_mode) ? S_IRWXU : S_IWUSR)) & 07777;
        // fchmod does not accept an O_PATH descriptor, so the mode is set through the path
        // ProcPathOf gives for the held descriptor.
        if (::fchmodat(AT_FDCWD, ProcPathOf(held).constData(), wanted, 0) != 0)
            result = errno;
    }
    ::close(held);
    return result;
}

int RenameLetterCaseAt(int folder, const QString &from, const QString &to)
{
    const QByteArray source = EncodeFileName(from);
    const QByteArray target = EncodeFileName(to);
    struct stat info;
    // There are 100 attempts to find a free temporary name, and EEXIST is returned when none is
    // found. RENAME_NOREPLACE keeps both steps from overwriting. Where the file system rejects
    // that flag with EINVAL, the first step falls back to a plain rename, and the second checks
    // the target with fstatat first.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray middle = RandomTemporaryName();
        if (::fstatat(folder, middle.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (::renameat2(folder, source.constData(), folder, middle.constData(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                continue;
            if (errno != EINVAL || ::renameat(folder, source.constData(), folder, middle.constData()) != 0)
                return errno;
        }
        // With the entry gone from its old name, to must name nothing, or it is another entry.
        int result = ::renameat2(folder, middle.constData(), folder, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) { // a file system without the flag (FUSE, some network ones)
            result = ::fstatat(folder, target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                         ? (errno = EEXIST, -1)
                         : ::renameat(folder, middle.constData(), folder, target.constData());
        }
        if (result != 0) {
            // The error is saved before the entry is moved back to its old name, since that move
            // changes errno.
            const int error = errno;
            ::renameat(folder, middle.constData(), folder, source.constData());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

int OpenOrMakeFolderBelow(int parent, const QString &name, int source, FolderHandle &folder, bool &made)
{
    made = false;
    const QByteArray bytes = EncodeFileName(name);
    // There are up to three looks, since a racing process can spoil each one, and the call ends
    // with ENOTDIR after the third.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int error = OpenFolderBelow(parent, bytes, folder);
        if (error == 0)
            return 0;
        if (error == ENOENT) {
            const int makeError = MakeFolderLikeAt(parent, bytes, source, folder);
            if (makeError == 0) {
                made = true;
                return 0;
            }
            if (makeError != EEXIST)
                return makeError;
            continue; // something took the name meanwhile: look again
        }
        if (error != ELOOP && error != ENOTDIR)
            return error;
        struct stat info;
        if (::fstatat(parent, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // The entry vanished after the open failed, so the next look may make the folder.
            if (errno == ENOENT)
                continue;
            return errno;
        }
        if (!S_ISLNK(info.st_mode))
            return ENOTDIR;
        // The link goes, never what it points at; the folder is made in its place at the next look.
        if (::unlinkat(parent, bytes.constData(), 0) != 0 && errno != ENOENT)
            return errno;
    }
    return ENOTDIR;
}

} // namespace tessel::platform
