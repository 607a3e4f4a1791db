#include "platform/file_metadata.h"

#include "platform/byte_paths.h"
#include "platform/file_name_codec.h"
#include "platform/temporary_entries.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

using Attributes = std::map<QByteArray, QByteArray>;

bool Unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Refusals that mean the file system cannot give a file this owner (vfat, a root-squashing server), as
// opposed to a failure of the file system itself.
bool OwnerRefused(int error)
{
    return error == EPERM || error == EINVAL || Unsupported(error);
}

bool Carried(std::string_view name)
{
    if (name.starts_with("user.") || name == kAccessAcl || name == kDefaultAcl)
        return true;
    // Only root may set these; an ordinary user's copy would fail on every file that has one.
    return CopiesCarryOwners() && (name.starts_with("security.") || name.starts_with("trusted."));
}

// What a copy that lacks it loses: the user's own attributes and the ACLs. Labels the system sets itself
// (security.) are left as the destination made them.
bool RemovedWhenAbsent(std::string_view name)
{
    return name.starts_with("user.") || name == kAccessAcl || name == kDefaultAcl;
}

// The names of the extended attributes of fd, each ending in a zero byte. Returns 0 or an errno; a file
// system without extended attributes has none.
int ReadNames(int fd, QByteArray &names)
{
    names.resize(1024);
    for (;;) {
        const ssize_t size = ::flistxattr(fd, names.data(), size_t(names.size()));
        if (size >= 0) {
            names.truncate(size);
            return 0;
        }
        if (Unsupported(errno)) {
            names.clear();
            return 0;
        }
        if (errno != ERANGE)
            return errno;
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed < 0)
            return errno;
        names.resize(needed + 1);
    }
}

// Returns 0, ENODATA when the attribute went away meanwhile, or an errno.
int ReadValue(int fd, const char *name, QByteArray &value)
{
    if (value.size() < 4096)
        value.resize(4096);
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, value.data(), size_t(value.size()));
        if (size >= 0) {
            value.truncate(size);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
        const ssize_t needed = ::fgetxattr(fd, name, nullptr, 0);
        if (needed < 0)
            return errno;
        value.resize(needed + 1);
    }
}

// An ordinary user must still be able to fill the folder copy: its owner entry keeps read, write and
// search. The ACL value is a 4-byte header and 8-byte entries (tag, permissions, id; little-endian).
void KeepOwnerAccess(QByteArray &acl)
{
    constexpr unsigned char kUserObject = 0x01;
    for (qsizetype entry = 4; entry + 8 <= acl.size(); entry += 8)
        if (static_cast<unsigned char>(acl[entry]) == kUserObject && acl[entry + 1] == 0)
            acl[entry + 2] = char(acl[entry + 2] | 07);
}

// The carried attributes of fd by name, as a copy of it gets them. Returns 0 or an errno.
int ReadCarried(int fd, bool ownerAccessNeeded, Attributes &attributes)
{
    attributes.clear();
    QByteArray names;
    if (const int error = ReadNames(fd, names))
        return error;
    QByteArray value;
    for (const char *name = names.constData(); name < names.constData() + names.size();
         name += std::strlen(name) + 1) {
        if (!Carried(name))
            continue;
        const int error = ReadValue(fd, name, value);
        if (error == ENODATA)
            continue;
        if (error)
            return error;
        if (ownerAccessNeeded && std::strcmp(name, kAccessAcl) == 0)
            KeepOwnerAccess(value);
        attributes[QByteArray(name)] = value;
    }
    return 0;
}

// The carried attributes `to` has now, removable ones only when they are not wanted.
int ApplyAttributes(int to, const Attributes &wanted)
{
    for (const auto &[name, value] : wanted)
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0 &&
            !Unsupported(errno))
            return errno;
    // A new file takes ACLs from its folder's default ACL; the copy must have the source's, or none.
    QByteArray present;
    if (const int error = ReadNames(to, present))
        return error;
    for (const char *name = present.constData(); name < present.constData() + present.size();
         name += std::strlen(name) + 1)
        if (RemovedWhenAbsent(name) && Carried(name) && !wanted.count(QByteArray(name)) &&
            ::fremovexattr(to, name) != 0 && errno != ENODATA)
            return errno;
    return 0;
}

// The mode a copy gets: the permission bits always; the set-user bit only with the source's owner, the
// set-group bit only with its owner and group, or they would hand someone else's rights to whoever runs
// the copy.
mode_t CarriedMode(const struct stat &source, const struct stat &copy, bool ownerAccessNeeded)
{
    const bool sameOwner = copy.st_uid == source.st_uid;
    const bool sameGroup = sameOwner && copy.st_gid == source.st_gid;
    mode_t mode = source.st_mode & (0777 | S_ISVTX);
    if (sameOwner)
        mode |= source.st_mode & S_ISUID;
    if (sameGroup)
        mode |= source.st_mode & S_ISGID;
    if (ownerAccessNeeded)
        mode |= S_IRWXU;
    return mode;
}

bool OwnerAccessNeeded(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && !CopiesCarryOwners();
}

// Gives `to` the source's owner and group where this user may; made is its status before and after.
int CarryOwner(int to, const struct stat &info, struct stat &made)
{
    if (made.st_uid == info.st_uid && made.st_gid == info.st_gid)
        return 0;
    int result = 0;
    if (CopiesCarryOwners())
        result = ::fchown(to, info.st_uid, info.st_gid);
    else if (info.st_uid == ::geteuid() && made.st_gid != info.st_gid)
        result = ::fchown(to, uid_t(-1), info.st_gid); // a group of the user's own may be kept
    if (result != 0 && !OwnerRefused(errno))
        return errno;
    return ::fstat(to, &made) == 0 ? 0 : errno;
}

int CarryMode(int to, const struct stat &info, const struct stat &made)
{
    const mode_t mode = CarriedMode(info, made, OwnerAccessNeeded(info));
    if (::fchmod(to, mode) == 0)
        return 0;
    if (errno == EPERM && (mode & 07000) && ::fchmod(to, mode & 0777) == 0)
        return 0; // a file system that cannot hold the special bits
    return errno;
}

} // namespace

bool CopiesCarryOwners()
{
    // Asked every time: a test's child process may have given up root since the last copy.
    return ::geteuid() == 0;
}

int CarryMetadata(int from, int to, const struct stat &info)
{
    // The owner first: changing it clears the set-user and set-group bits and file capabilities.
    struct stat made;
    if (::fstat(to, &made) != 0)
        return errno;
    if (const int error = CarryOwner(to, info, made))
        return error;
    Attributes attributes;
    if (const int error = ReadCarried(from, OwnerAccessNeeded(info), attributes))
        return error;
    if (const int error = ApplyAttributes(to, attributes))
        return error;
    return CarryMode(to, info, made);
}

int RefreshMetadata(int from, int to, const struct stat &info, bool compareAttributes, bool &changed)
{
    changed = false;
    struct stat made;
    if (::fstat(to, &made) != 0)
        return errno;
    const struct stat before = made;
    if (const int error = CarryOwner(to, info, made))
        return error;
    changed = made.st_uid != before.st_uid || made.st_gid != before.st_gid;
    if (compareAttributes) {
        Attributes wanted, present;
        if (const int error = ReadCarried(from, OwnerAccessNeeded(info), wanted))
            return error;
        if (const int error = ReadCarried(to, false, present))
            return error;
        if (wanted != present) {
            if (const int error = ApplyAttributes(to, wanted))
                return error;
            changed = true;
        }
    }
    // Setting an ACL sets the group bits; the mode is compared after it.
    if (changed && ::fstat(to, &made) != 0)
        return errno;
    if ((made.st_mode & 07777) != CarriedMode(info, made, OwnerAccessNeeded(info))) {
        changed = true;
        return CarryMode(to, info, made);
    }
    return 0;
}

bool AttributesMayHaveChanged(const struct stat &source, const struct stat &copy)
{
    // Two files changed within one tick of the file system's clock may show the same time, whichever
    // changed last: only a copy changed later than its source is surely as new.
    return !IsLater(copy.st_ctim, source.st_ctim);
}

bool CopyMetadataMayDiffer(const FileStatus &source, const FileStatus &copy)
{
    if (!IsLater(copy.ctime, source.ctime))
        return true;
    struct stat from
    {
    }, to{};
    from.st_mode = source.mode;
    from.st_uid = source.owner;
    from.st_gid = source.group;
    to.st_uid = copy.owner;
    to.st_gid = copy.group;
    if (CopiesCarryOwners() && (copy.owner != source.owner || copy.group != source.group))
        return true;
    return (copy.mode & 07777) != CarriedMode(from, to, OwnerAccessNeeded(from));
}

int RefreshCopyMetadataAt(int sourceFolder, const QString &sourceName, int copyFolder,
                          const QString &copyName, bool &changed)
{
    changed = false;
    const auto open = [](int folder, const QString &name) {
        return ::openat(folder, EncodeFileName(name).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    };
    const int from = open(sourceFolder, sourceName);
    if (from < 0)
        return errno;
    const int to = open(copyFolder, copyName);
    int error = to < 0 ? errno : 0;
    struct stat source, copy;
    if (error == 0 && (::fstat(from, &source) != 0 || ::fstat(to, &copy) != 0))
        error = errno;
    if (error == 0 && (!S_ISREG(source.st_mode) || !S_ISREG(copy.st_mode)))
        error = EINVAL;
    if (error == 0)
        error = RefreshMetadata(from, to, source, AttributesMayHaveChanged(source, copy), changed);
    ::close(from);
    if (to >= 0)
        ::close(to);
    return error;
}

int MakeFolderLikeAt(int parent, const QByteArray &name, int source, FolderHandle &folder)
{
    if (source < 0) {
        if (::mkdirat(parent, name.constData(), 0777) != 0)
            return errno;
        return OpenFolderBelow(parent, name, folder);
    }
    struct stat info;
    if (::fstat(source, &info) != 0)
        return errno;
    QByteArray temporary;
    FolderHandle made;
    if (const int error = CreateTemporaryFolder(parent, temporary, made))
        return error;
    int error = CarryMetadata(source, made.fd(), info);
    if (error == 0 &&
        ::renameat2(parent, temporary.constData(), parent, name.constData(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the no-replace rename: look first (the temporary name keeps others off).
        struct stat existing;
        if (error == EINVAL) {
            if (::fstatat(parent, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
                error = EEXIST;
            else if (::renameat(parent, temporary.constData(), parent, name.constData()) == 0)
                error = 0;
            else
                error = errno;
        }
    }
    if (error != 0) {
        ::unlinkat(parent, temporary.constData(), AT_REMOVEDIR);
        return error == ENOTEMPTY ? EEXIST : error;
    }
    folder = std::move(made);
    return 0;
}

int MakeFolderLike(const QString &source, const QString &destination)
{
    const QByteArray destinationPath = WithoutTrailingSlashes(EncodeFileName(destination));
    FolderHandle parent;
    if (const int error = OpenFolderAsTyped(DecodeFileName(ParentFolderOf(destinationPath)), parent))
        return error;
    const QByteArray name = LastNameOf(destinationPath);
    const int in =
        ::open(EncodeFileName(source).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FolderHandle made;
    const int error = MakeFolderLikeAt(parent.fd(), name, in, made);
    if (in >= 0)
        ::close(in);
    if (error != EEXIST)
        return error;
    struct stat existing;
    return ::fstatat(parent.fd(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(existing.st_mode)
               ? 0
               : ENOTDIR;
}

} // namespace tessel::platform
