#pragma once

#include <QString>
#include <QtGlobal>

#include <ctime>
#include <optional>
#include <sys/types.h>

// What the engine needs to know about one directory entry, read without following symbolic links.
namespace tessel::platform {

enum class EntryKind {
    File,   // a regular file
    Folder, // a real directory, never a link to one
    Link,   // a symbolic link, whatever it points to
    Other,  // FIFO, socket, device: never opened
};

struct FileStatus
{
    EntryKind kind = EntryKind::Other;
    quint64 size = 0;
    timespec mtime{};
    timespec atime{};
    timespec ctime{}; // when anything about the entry last changed: data, mode, owner, attributes, names
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1; // names the file has; above 1 for hard links
    dev_t device = 0;
    ino_t inode = 0;
};

// lstat of path; nullopt with *error set to errno when it cannot be read.
std::optional<FileStatus> StatNoFollow(const QString &path, int *error = nullptr);
// stat of path: what a link leads to (its kind is never Link); nullopt with *error set when it cannot be
// read, a dangling link included.
std::optional<FileStatus> StatFollowing(const QString &path, int *error = nullptr);

// The status of name inside folder, not following a link; nullopt with *error set when it cannot be read.
std::optional<FileStatus> StatAt(int folder, const QString &name, int *error = nullptr);

// The status of what fd holds.
std::optional<FileStatus> StatOfDescriptor(int fd, int *error = nullptr);

// Whether the file held by fd still stands under fileName (not followed when it is a link): false once
// another file has taken the name or the name is gone.
bool StillUnderName(int fd, const QString &fileName);

// Whether name inside folder, never followed when it is a link, can be opened for reading now: 0 or the
// errno a copy would meet.
int CanOpenForReadingAt(int folder, const QString &name);

bool IsRealFolder(const QString &path); // a directory, not a link to one

// Whether this process may execute what path leads to (its execute permission, as the system decides).
bool MayExecute(const QString &path);

// The last-write time as the packed local date-time of FAT and DOS (two-second resolution), compared as an
// unsigned 32-bit number: the year sits in the top bits, so from 2044 on the sign bit is set. Times before
// 1980 pack as 0 and times after 2107 as the largest value, so that the order of times is kept.
quint32 PackedLocalDateTime(const timespec &time);

// The local date-time of a modification time, seconds resolution.
qint64 LocalSecondsSinceEpoch(const timespec &time);

// Bytes an unprivileged writer may still use on the file system holding path, or -1 when unknown.
qint64 FreeBytes(const QString &path);
// The same for the file system of the folder held by fd, which is shownPath.
qint64 FreeBytesAt(int fd, const QString &shownPath);

// True when a is later than b.
inline bool IsLater(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace tessel::platform
