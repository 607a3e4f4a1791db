#include "platform/temporary_entries.h"

#include "platform/file_name_codec.h"
#include "platform/file_operations.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr time_t kUnlockableGraceSeconds = 10 * 60;

// True when name in folder is still the entry held by fd: between making a temporary entry and locking
// it, another run may have taken it for a leftover and removed it.
bool StillNamed(int folder, const QByteArray &name, int fd)
{
    struct stat named, held;
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool TakeLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool IsTemporaryName(const QString &name)
{
    return name.startsWith(QLatin1String(kTemporaryCopyPrefix));
}

QByteArray RandomTemporaryName()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    return kTemporaryCopyPrefix + QByteArray::number(quint64(random()), 36);
}

int LockAsTemporary(int fd)
{
    return TakeLock(fd) ? 0 : errno;
}

int CreateTemporaryFile(int folder, QByteArray &name, int &fd)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = RandomTemporaryName();
        const int made =
            ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (TakeLock(made) && StillNamed(folder, name, made)) {
            fd = made;
            return 0;
        }
        ::close(made);
    }
    return EEXIST;
}

int CreateTemporaryFolder(int folder, QByteArray &name, FolderHandle &handle)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = RandomTemporaryName();
        if (::mkdirat(folder, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        FolderHandle made;
        if (OpenFolderBelow(folder, name, made) != 0)
            continue; // taken away at once: another name
        if (TakeLock(made.fd()) && StillNamed(folder, name, made.fd())) {
            handle = std::move(made);
            return 0;
        }
    }
    return EEXIST;
}

LeftoverOutcome RemoveIfLeftover(int folder, const QString &name)
{
    const QByteArray bytes = EncodeFileName(name);
    struct stat info;
    if (::fstatat(folder, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? LeftoverOutcome::Removed : LeftoverOutcome::NotRemoved;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        // Only files and folders are ever opened here: a device node is never opened, whatever its name.
        if (::time(nullptr) - info.st_ctim.tv_sec < kUnlockableGraceSeconds)
            return LeftoverOutcome::InUse;
        return ::unlinkat(folder, bytes.constData(), 0) == 0 ? LeftoverOutcome::Removed
                                                             : LeftoverOutcome::NotRemoved;
    }
    const int fd =
        ::openat(folder, bytes.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Not ours to read (an ordinary user's copy of an unreadable file): judged by its age, as a link is.
        if (errno != EACCES || ::time(nullptr) - info.st_ctim.tv_sec < kUnlockableGraceSeconds)
            return LeftoverOutcome::InUse;
        return RemoveTreeAt(folder, name) == 0 ? LeftoverOutcome::Removed : LeftoverOutcome::NotRemoved;
    }
    struct stat held;
    LeftoverOutcome outcome = LeftoverOutcome::InUse;
    // The lock is kept while the entry goes, so that no writer can take the same name meanwhile.
    if (::fstat(fd, &held) == 0 && held.st_dev == info.st_dev && held.st_ino == info.st_ino && TakeLock(fd))
        outcome = RemoveTreeAt(folder, name) == 0 ? LeftoverOutcome::Removed : LeftoverOutcome::NotRemoved;
    ::close(fd);
    return outcome;
}

} // namespace tessel::platform
