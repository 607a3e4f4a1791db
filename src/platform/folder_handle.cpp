/*
 * Holds folder descriptors in FolderHandle, which closes its descriptor when destroyed and hands
 * it over on a move. The opening functions fill a handle only on success and leave it untouched on
 * failure. The remaining functions read back what a descriptor holds: its identity, its /proc name
 * and the path the kernel gives for it.
 */
#include "platform/folder_handle.h"

#include "platform/file_name_codec.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep the closed number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int OpenFolderAsTyped(const QString &path, FolderHandle &folder)
{
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    folder = FolderHandle(fd);
    return 0;
}

int OpenFolderBelow(int parent, const QByteArray &name, FolderHandle &folder)
{
    // "." and ".." would leave the folder by another way than its own entries; an empty name is the
    // parent itself.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return EINVAL;
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    folder = FolderHandle(fd);
    return 0;
}

int OpenFolderBelow(int parent, const QString &name, FolderHandle &folder)
{
    return OpenFolderBelow(parent, EncodeFileName(name), folder);
}

bool IdentityOf(int fd, FileIdentity &identity)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    identity = FileIdentity{info.st_dev, info.st_ino};
    return true;
}

QByteArray ProcPathOf(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

QByteArray CurrentPathOf(int fd)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(ProcPathOf(fd).constData(), buffer, sizeof buffer - 1);
    // readlink adds no terminating NUL, so the length bounds the copy; a target not starting with
    // '/' gives an empty result.
    if (length <= 0 || buffer[0] != '/')
        return {};
    return QByteArray(buffer, length);
}

} // namespace tessel::platform
