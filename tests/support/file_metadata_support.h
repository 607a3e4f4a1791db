#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// Extended attributes, ACLs and owners of real files for tests, written straight as the kernel stores
// them so that no ACL tools are needed.
namespace tessel::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

inline constexpr char kAccessAcl[] = "system.posix_acl_access";
inline constexpr char kDefaultAcl[] = "system.posix_acl_default";

struct AclEntry
{
    enum Tag : quint16 { UserObject = 0x01, User = 0x02, GroupObject = 0x04, Mask = 0x10, Other = 0x20 };
    quint16 tag;
    quint16 permissions;
    quint32 id = 0xFFFFFFFF;
};

// The stored form of an ACL: version 2, then 8-byte little-endian entries in tag order.
inline QByteArray AclValue(std::initializer_list<AclEntry> entries)
{
    QByteArray value;
    const auto append = [&value](quint32 number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.append(char((number >> (8 * i)) & 0xFF));
    };
    append(2, 4);
    for (const AclEntry &entry : entries) {
        append(entry.tag, 2);
        append(entry.permissions, 2);
        append(entry.id, 4);
    }
    return value;
}

// "user::rw-, user:nobody:rw-, group::r--, mask::rw-, other::r--" or, with execute, the folder form.
inline QByteArray NobodyMayWriteAcl(bool folder = false)
{
    const quint16 x = folder ? 1 : 0;
    return AclValue({{AclEntry::UserObject, quint16(6 | x)},
                     {AclEntry::User, quint16(6 | x), kNobody},
                     {AclEntry::GroupObject, quint16(4 | x)},
                     {AclEntry::Mask, quint16(6 | x)},
                     {AclEntry::Other, quint16(4 | x)}});
}

// Sets an attribute; false with a message when the file system here refuses it.
inline bool SetAttribute(const QByteArray &path, const char *name, const QByteArray &value)
{
    if (::lsetxattr(path.constData(), name, value.constData(), size_t(value.size()), 0) == 0)
        return true;
    ADD_FAILURE() << "cannot set " << name << " on " << path.constData() << ": " << std::strerror(errno);
    return false;
}

// Every extended attribute of path (not following a link), by name.
inline std::map<std::string, QByteArray> Attributes(const QByteArray &path)
{
    std::map<std::string, QByteArray> result;
    char names[8192];
    const ssize_t size = ::llistxattr(path.constData(), names, sizeof names);
    for (ssize_t at = 0; size > 0 && at < size; at += ssize_t(std::strlen(names + at)) + 1) {
        char value[8192];
        const ssize_t length = ::lgetxattr(path.constData(), names + at, value, sizeof value);
        if (length >= 0)
            result[names + at] = QByteArray(value, length);
    }
    return result;
}

inline struct stat StatOf(const QByteArray &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.constData(), &info), 0) << path.constData() << ": " << std::strerror(errno);
    return info;
}

// Runs check in a child process that has become the ordinary user nobody; returns its answer (0 for
// success, else the number of the first failed check), or 100 + the signal that ended it.
inline int AsNobody(const std::function<int()> &check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(99);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 98;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace tessel::test
