#include "config/settings_sharing.h"

#include "platform/file_name_codec.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessel {
namespace {

// Another program holds the lock only while it writes a small file; far longer means it is stopped or
// hung, and the program's end must not wait for it for ever.
constexpr int kLockWaitMilliseconds = 10000;

} // namespace

QString SettingsLockFileName(const QString &datafilename)
{
    return datafilename + QStringLiteral(".lock");
}

SettingsLock::SettingsLock(const QString &datafilename)
{
    const QByteArray name = platform::EncodeFileName(SettingsLockFileName(datafilename));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0)
        return;
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return;
        QThread::msleep(10);
    }
}

SettingsLock::~SettingsLock()
{
    // Closing the descriptor releases the lock; the file stays, since removing a lock file races with
    // a program about to take it.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tessel
