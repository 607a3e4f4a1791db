#include "engine/runs_destination_lock.h"

#include "common/paths.h"
#include "platform/file_name_codec.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tessel::engine {
namespace {

// A folder that only this user can change: another user could otherwise hold or swap the lock files.
bool IsOwnPrivateFolder(const QByteArray &path, mode_t forbidden)
{
    struct stat status
    {
    };
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & forbidden) == 0;
}

QByteArray RuntimeFolder()
{
    QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    if (given.startsWith('/') && IsOwnPrivateFolder(given, 022))
        return given;
    // A run from cron has no XDG_RUNTIME_DIR; the window's session has this one.
    QByteArray session = "/run/user/" + QByteArray::number(::geteuid());
    if (IsOwnPrivateFolder(session, 022))
        return session;
    return QByteArray();
}

QByteArray Hashed(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32);
}

QByteArray IdentityText(const struct stat &status)
{
    return QByteArray::number(quint64(status.st_dev)) + '-' + QByteArray::number(quint64(status.st_ino));
}

// The names of the destination's lock files: by the folder itself when it exists, and by its name in
// the nearest folder above it that exists.
std::vector<QByteArray> LockNames(const QString &destination)
{
    std::vector<QByteArray> names;
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(destination));
    struct stat status
    {
    };
    if (::stat(platform::EncodeFileName(path).constData(), &status) == 0)
        names.push_back("folder-" + IdentityText(status));
    QString parent = path;
    QString below;
    while (!parent.isEmpty() && parent != QLatin1String("/")) {
        below = below.isEmpty() ? LastName(parent) : LastName(parent) + QLatin1Char('/') + below;
        parent = ParentFolder(parent);
        if (::stat(platform::EncodeFileName(parent).constData(), &status) == 0) {
            names.push_back("name-" + IdentityText(status) + '-' + Hashed(platform::EncodeFileName(below)));
            break;
        }
    }
    // Always in one order, so that two runs never each hold a part of what the other waits for.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QString DestinationLockFolder()
{
    const QByteArray runtime = RuntimeFolder();
    const QByteArray folder = runtime.isEmpty()
                                  ? QByteArray("/tmp/tesselbackup-" + QByteArray::number(::geteuid()))
                                  : QByteArray(runtime + "/tesselbackup");
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsOwnPrivateFolder(folder, 077) ? platform::DecodeFileName(folder) : QString();
}

DestinationLock::~DestinationLock()
{
    Release();
}

DestinationLock::DestinationLock(DestinationLock &&other) noexcept
    : fds_(std::exchange(other.fds_, {}))
    , held_(std::exchange(other.held_, false))
{}

DestinationLock &DestinationLock::operator=(DestinationLock &&other) noexcept
{
    if (this != &other) {
        Release();
        fds_ = std::exchange(other.fds_, {});
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

void DestinationLock::Release()
{
    // Closing releases the lock; the files stay, since removing one races with a run about to take it.
    for (int fd : fds_)
        ::close(fd);
    fds_.clear();
    held_ = false;
}

DestinationLock DestinationLock::TryTake(const QString &destination)
{
    DestinationLock lock;
    lock.held_ = true;
    const QString folder = DestinationLockFolder();
    if (folder.isEmpty() || destination.trimmed().isEmpty())
        return lock;
    const QByteArray encodedFolder = platform::EncodeFileName(folder);
    for (const QByteArray &name : LockNames(destination)) {
        const QByteArray path = encodedFolder + '/' + name;
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0)
            continue;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            if (busy) {
                lock.Release();
                return lock;
            }
            continue;
        }
        lock.fds_.push_back(fd);
    }
    return lock;
}

} // namespace tessel::engine
