#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A folder held open by descriptor. Every step of a run below an item's roots works relative to one of
// these: what a name leads to may change while the run goes on (another user may swap a folder for a
// symbolic link), the folder a descriptor holds does not.
namespace tessel::platform {

// Which file system object an entry is, independent of its name.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
    auto operator<=>(const FileIdentity &) const = default;
};

class FolderHandle
{
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd)
        : fd_(fd)
    {}
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept
        : fd_(other.release())
    {}
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens the folder at path as the user typed it: links along the way are followed, as a link the user
// typed is meant. Returns 0 or an errno.
int OpenFolderAsTyped(const QString &path, FolderHandle &folder);

// Opens the folder name inside parent without following a link: a link, or anything else that is not a
// real folder, gives ELOOP or ENOTDIR. Returns 0 or an errno.
int OpenFolderBelow(int parent, const QString &name, FolderHandle &folder);
int OpenFolderBelow(int parent, const QByteArray &name, FolderHandle &folder);

// The identity of what fd holds; false when it cannot be read.
bool IdentityOf(int fd, FileIdentity &identity);

// Where the folder held by fd is now, as the kernel names it (links resolved); empty when the system
// cannot tell (no /proc).
QByteArray CurrentPathOf(int fd);

// The name of fd in /proc, through which a file held by a descriptor can be named where a call wants a
// name (linking an unnamed file into a folder, changing a file held only for its identity).
QByteArray ProcPathOf(int fd);

} // namespace tessel::platform
