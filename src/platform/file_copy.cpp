#include "platform/file_copy.h"

#include "platform/byte_paths.h"
#include "platform/fault_injection.h"
#include "platform/file_data_copy.h"
#include "platform/file_metadata.h"
#include "platform/file_name_codec.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr int kNameAttempts = 100;

// Removes a temporary name from its folder unless the copy was committed.
class TemporaryName
{
public:
    TemporaryName(int folder, QByteArray name)
        : folder_(folder)
        , name_(std::move(name))
    {}
    ~TemporaryName()
    {
        if (!committed_)
            ::unlinkat(folder_, name_.constData(), 0);
    }
    TemporaryName(const TemporaryName &) = delete;
    TemporaryName &operator=(const TemporaryName &) = delete;
    const QByteArray &name() const { return name_; }
    void Commit() { committed_ = true; }

private:
    int folder_;
    QByteArray name_;
    bool committed_ = false;
};

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd)
    {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error a late write may only tell here (network file systems).
    int Close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

CopyResult Failed(int error)
{
    return {CopyStatus::Failed, error, {}};
}

CopyResult Copied(int fd)
{
    FileIdentity identity;
    IdentityOf(fd, identity);
    return {CopyStatus::Copied, 0, identity};
}

// Data, then owner, extended attributes and mode, then times. Returns the outcome when it is not yet a
// success.
std::optional<CopyResult> FillCopy(int in, int out, const struct stat &info, const QString &destination,
                                   const CopyProgress &progress)
{
    const int copied = CopyFileData(in, out, info, destination, progress);
    if (copied < 0)
        return CopyResult{CopyStatus::Cancelled, 0, {}};
    if (copied > 0)
        return Failed(copied);
    if (const int error = CarryMetadata(in, out, info))
        return Failed(error);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out, times) != 0)
        return Failed(errno);
    return std::nullopt;
}

// Gives the file held by fd the name name in folder, replacing what is there, through a temporary name
// (locked while it exists) renamed over it. named is the path through which the file can be linked.
int LinkReplacingThroughTemporary(const QByteArray &named, int lockable, int folder, const QByteArray &name)
{
    if (lockable >= 0)
        LockAsTemporary(lockable);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TemporaryName temporary(folder, RandomTemporaryName());
        if (::linkat(AT_FDCWD, named.constData(), folder, temporary.name().constData(), AT_SYMLINK_FOLLOW) !=
            0) {
            temporary.Commit(); // nothing of ours has that name
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::renameat(folder, temporary.name().constData(), folder, name.constData()) != 0)
            return errno;
        temporary.Commit();
        return 0;
    }
    return EEXIST;
}

CopyResult CopyThroughTemporaryName(int in, const struct stat &info, int folder, const QByteArray &name,
                                    const QString &destination, const CopyProgress &progress)
{
    QByteArray temporaryName;
    int made = -1;
    if (const int error = CreateTemporaryFile(folder, temporaryName, made))
        return Failed(error);
    Descriptor out(made);
    TemporaryName temporary(folder, temporaryName);
    if (const auto outcome = FillCopy(in, out.get(), info, destination, progress))
        return *outcome;
    // The lock goes with the last descriptor of the file: a second one keeps it over the close, which is
    // where a network file system reports a late write error.
    Descriptor lock(::dup(out.get()));
    const CopyResult result = Copied(out.get());
    if (const int error = out.Close())
        return Failed(error);
    if (::renameat(folder, temporary.name().constData(), folder, name.constData()) != 0)
        return Failed(errno);
    temporary.Commit();
    return result;
}

// Nothing when no unnamed file can be used here (the caller then names the copy); noneAnywhere tells that
// no later copy can use one either.
std::optional<CopyResult> CopyThroughUnnamedFile(int in, const struct stat &info, int folder,
                                                 const QByteArray &name, const QString &destination,
                                                 const CopyProgress &progress, bool &noneAnywhere)
{
    Descriptor out(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        // This file system has none (vfat, ramfs, some network ones); asking costs one failed open.
        if (errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP)
            return std::nullopt;
        return Failed(errno);
    }
    if (const auto outcome = FillCopy(in, out.get(), info, destination, progress))
        return *outcome;
    const QByteArray self = ProcPathOf(out.get());
    if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return Copied(out.get());
    if (errno != EEXIST) {
        struct stat proc;
        if (errno == ENOENT && ::stat(self.constData(), &proc) != 0) { // no /proc to name the file through
            noneAnywhere = true;
            return std::nullopt;
        }
        return Failed(errno);
    }
    // An older copy is there: link under a temporary name and swap it in at once.
    if (const int error = LinkReplacingThroughTemporary(self, out.get(), folder, name))
        return Failed(error);
    return Copied(out.get());
}

struct Parent
{
    FolderHandle folder;
    QByteArray name;
};

// The folder part of path opened as typed, and the last name.
int OpenParent(const QString &path, Parent &parent)
{
    const QByteArray bytes = WithoutTrailingSlashes(EncodeFileName(path));
    parent.name = LastNameOf(bytes);
    return OpenFolderAsTyped(DecodeFileName(ParentFolderOf(bytes)), parent.folder);
}

} // namespace

CopyResult CopyFileAt(int sourceFolder, const QString &sourceName, int destinationFolder,
                      const QString &destinationName, const QString &shownDestination,
                      const CopyProgress &progress)
{
    // O_NONBLOCK keeps a FIFO put in the file's place from blocking the open; O_NOFOLLOW refuses a link.
    Descriptor in(::openat(sourceFolder, EncodeFileName(sourceName).constData(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (in.get() < 0)
        return Failed(errno);
    struct stat info;
    if (::fstat(in.get(), &info) != 0)
        return Failed(errno);
    if (!S_ISREG(info.st_mode))
        return Failed(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL); // larger read-ahead: whole files are read

    // A new destination gets its copy through an unnamed file that is linked in once complete: no name
    // exists before the data does, and nothing needs renaming. Where the file system cannot do that, the
    // copy is made under a temporary name and renamed over the destination.
    const QByteArray name = EncodeFileName(destinationName);
    static bool unnamedFilesWork = true;
    if (unnamedFilesWork) {
        bool noneAnywhere = false;
        if (const auto result = CopyThroughUnnamedFile(in.get(), info, destinationFolder, name,
                                                       shownDestination, progress, noneAnywhere))
            return *result;
        unnamedFilesWork = !noneAnywhere;
        if (::lseek(in.get(), 0, SEEK_SET) != 0)
            return Failed(errno);
    }
    return CopyThroughTemporaryName(in.get(), info, destinationFolder, name, shownDestination, progress);
}

CopyResult CopyLinkAt(int sourceFolder, const QString &sourceName, int destinationFolder,
                      const QString &destinationName, const QString &shownDestination)
{
    const QByteArray source = EncodeFileName(sourceName);
    struct stat info;
    if (::fstatat(sourceFolder, source.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Failed(errno);
    if (!S_ISLNK(info.st_mode))
        return Failed(EINVAL);
    QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length =
        ::readlinkat(sourceFolder, source.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return Failed(errno);
    if (length >= target.size())
        return Failed(ENAMETOOLONG); // the link changed while it was read
    target.truncate(length);
    if (const int injected = InjectedCopyFault(shownDestination, 0))
        return Failed(injected);

    const QByteArray name = EncodeFileName(destinationName);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TemporaryName temporary(destinationFolder, RandomTemporaryName());
        if (::symlinkat(target.constData(), destinationFolder, temporary.name().constData()) != 0) {
            temporary.Commit();
            if (errno == EEXIST)
                continue;
            return Failed(errno);
        }
        // Owner and times go to the link just made, held by descriptor, whatever takes its name meanwhile.
        Descriptor made(
            ::openat(destinationFolder, temporary.name().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat madeInfo;
        if (made.get() < 0 || ::fstat(made.get(), &madeInfo) != 0)
            return Failed(errno);
        if (!S_ISLNK(madeInfo.st_mode))
            return Failed(EEXIST);
        if (CopiesCarryOwners() &&
            ::fchownat(made.get(), "", info.st_uid, info.st_gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP)
            return Failed(errno);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, ProcPathOf(made.get()).constData(), times,
                    0); // the link itself, not its target
        if (::renameat(destinationFolder, temporary.name().constData(), destinationFolder,
                       name.constData()) != 0)
            return Failed(errno);
        temporary.Commit();
        return Copied(made.get());
    }
    return Failed(EEXIST);
}

int LinkCopyAt(int copyFolder, const QString &copyName, const FileIdentity &expected, int destinationFolder,
               const QString &destinationName)
{
    Descriptor copy(
        ::openat(copyFolder, EncodeFileName(copyName).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (copy.get() < 0)
        return errno;
    struct stat info;
    if (::fstat(copy.get(), &info) != 0)
        return errno;
    // Only the copy made earlier is ever linked: a name that now leads elsewhere is no copy of ours.
    if (!S_ISREG(info.st_mode) || FileIdentity{info.st_dev, info.st_ino} != expected)
        return ESTALE;
    const QByteArray name = EncodeFileName(destinationName);
    struct stat there;
    // Already a name of that file: renaming over it would do nothing and leave the temporary name.
    if (::fstatat(destinationFolder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == info.st_dev && there.st_ino == info.st_ino)
        return 0;
    const QByteArray self = ProcPathOf(copy.get());
    if (::linkat(AT_FDCWD, self.constData(), destinationFolder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    // The copy is locked while it has a temporary name, where it can be read; an ordinary user's copy of an
    // unreadable file goes unlocked for that moment.
    Descriptor lock(::open(self.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return LinkReplacingThroughTemporary(self, lock.get(), destinationFolder, name);
}

CopyResult CopyFileReplacing(const QString &source, const QString &destination, const CopyProgress &progress)
{
    Parent from, to;
    if (const int error = OpenParent(source, from))
        return Failed(error);
    if (const int error = OpenParent(destination, to))
        return Failed(error);
    return CopyFileAt(from.folder.fd(), DecodeFileName(from.name), to.folder.fd(), DecodeFileName(to.name),
                      destination, progress);
}

CopyResult CopyLinkReplacing(const QString &source, const QString &destination)
{
    Parent from, to;
    if (const int error = OpenParent(source, from))
        return Failed(error);
    if (const int error = OpenParent(destination, to))
        return Failed(error);
    return CopyLinkAt(from.folder.fd(), DecodeFileName(from.name), to.folder.fd(), DecodeFileName(to.name),
                      destination);
}

int LinkReplacing(const QString &existing, const QString &destination)
{
    Parent from, to;
    if (const int error = OpenParent(existing, from))
        return error;
    struct stat info;
    if (::fstatat(from.folder.fd(), from.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (const int error = OpenParent(destination, to))
        return error;
    return LinkCopyAt(from.folder.fd(), DecodeFileName(from.name), FileIdentity{info.st_dev, info.st_ino},
                      to.folder.fd(), DecodeFileName(to.name));
}

} // namespace tessel::platform
