#include "platform/file_metadata.h"

#include "platform/file_copy.h"
#include "platform/file_name_codec.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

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

bool Contains(const QByteArray &names, const char *wanted)
{
    for (const char *name = names.constData(); name < names.constData() + names.size();
         name += std::strlen(name) + 1)
        if (std::strcmp(name, wanted) == 0)
            return true;
    return false;
}

int CarryExtendedAttributes(int from, int to, bool ownerAccessNeeded)
{
    QByteArray names;
    if (const int error = ReadNames(from, names))
        return error;
    QByteArray value;
    for (const char *name = names.constData(); name < names.constData() + names.size();
         name += std::strlen(name) + 1) {
        if (!Carried(name))
            continue;
        const int error = ReadValue(from, name, value);
        if (error == ENODATA)
            continue;
        if (error)
            return error;
        if (ownerAccessNeeded && std::strcmp(name, kAccessAcl) == 0)
            KeepOwnerAccess(value);
        if (::fsetxattr(to, name, value.constData(), size_t(value.size()), 0) != 0 && !Unsupported(errno))
            return errno;
    }
    // A new file takes ACLs from its folder's default ACL; the copy must have the source's, or none.
    QByteArray present;
    if (const int error = ReadNames(to, present))
        return error;
    for (const char *acl : {kAccessAcl, kDefaultAcl})
        if (Contains(present, acl) && !Contains(names, acl) && ::fremovexattr(to, acl) != 0 &&
            errno != ENODATA)
            return errno;
    return 0;
}

bool ExistsAsFolder(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool CopiesCarryOwners()
{
    // Asked every time: a test's child process may have given up root since the last copy.
    return ::geteuid() == 0;
}

int CarryMetadata(int from, int to, const struct stat &info)
{
    const bool folder = S_ISDIR(info.st_mode);
    // The owner first: changing it clears the set-user and set-group bits and file capabilities.
    bool ownerCarried = false;
    if (CopiesCarryOwners()) {
        // Most copies already have the source's owner (root's own files): a look costs less than a change.
        struct stat made;
        const bool alreadyOwned =
            ::fstat(to, &made) == 0 && made.st_uid == info.st_uid && made.st_gid == info.st_gid;
        ownerCarried = alreadyOwned || ::fchown(to, info.st_uid, info.st_gid) == 0;
        if (!ownerCarried && !OwnerRefused(errno))
            return errno;
    }
    const bool ownerAccessNeeded = folder && !CopiesCarryOwners();
    if (const int error = CarryExtendedAttributes(from, to, ownerAccessNeeded))
        return error;
    // The special bits only on a copy that has the source's owner: on any other they would hand the
    // copier's rights to whoever runs the copy.
    mode_t mode = info.st_mode & (ownerCarried ? 07777 : 0777);
    if (ownerAccessNeeded)
        mode |= S_IRWXU;
    if (::fchmod(to, mode) == 0)
        return 0;
    if (errno == EPERM && (mode & 07000) && ::fchmod(to, mode & 0777) == 0)
        return 0; // a file system that cannot hold the special bits
    return errno;
}

int MakeFolderLike(const QString &source, const QString &destination)
{
    const QByteArray sourcePath = EncodeFileName(source);
    QByteArray destinationPath = EncodeFileName(destination);
    while (destinationPath.size() > 1 && destinationPath.endsWith('/'))
        destinationPath.chop(1);
    const int in = ::open(sourcePath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        if (::mkdir(destinationPath.constData(), 0777) == 0)
            return 0;
        return errno == EEXIST && ExistsAsFolder(destinationPath) ? 0 : errno;
    }
    struct stat info;
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }

    const qsizetype slash = destinationPath.lastIndexOf('/');
    QByteArray temporary =
        (slash < 0 ? QByteArray(".") : destinationPath.left(slash)) + '/' + kTemporaryCopyPrefix + "XXXXXX";
    if (::mkdtemp(temporary.data()) == nullptr) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    const int out = ::open(temporary.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) {
        error = errno;
    } else {
        error = CarryMetadata(in, out, info);
        ::close(out);
    }
    ::close(in);
    if (error == 0 && ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, destinationPath.constData(),
                                  RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the no-replace rename; an empty folder made meanwhile may be replaced.
        if (error == EINVAL && ::rename(temporary.constData(), destinationPath.constData()) == 0)
            error = 0;
    }
    if (error == 0)
        return 0;
    ::rmdir(temporary.constData());
    struct stat existing;
    if (error == EEXIST || error == ENOTEMPTY)
        return ::lstat(destinationPath.constData(), &existing) == 0 && S_ISDIR(existing.st_mode) ? 0
                                                                                                 : ENOTDIR;
    return error;
}

} // namespace tessel::platform
