/*
 * LockWithin polls a non-blocking flock every 5 ms until it succeeds, fails for another reason or
 * the deadline passes. ExclusiveFileLock opens its lock file once in the constructor and runs that
 * same loop on it.
 */
#include "platform/lock_file.h"

#include "platform/file_name_codec.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessel::platform {

int LockWithin(int fd, LockKind kind, int waitMilliseconds)
{
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const QDeadlineTimer deadline(waitMilliseconds);
    for (;;) {
        if (::flock(fd, operation) == 0)
            return 0;
        // An interrupted call is treated like a held lock and tried again; any other error ends
        // the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        // The deadline is checked only after a failed try, so a wait of 0 still makes one attempt.
        if (deadline.hasExpired())
            return EWOULDBLOCK;
        QThread::msleep(5);
    }
}

ExclusiveFileLock::ExclusiveFileLock(const QString &fileName, int waitMilliseconds)
{
    fd_ = ::open(EncodeFileName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 0600);
    if (fd_ < 0)
        return;
    held_ = LockWithin(fd_, LockKind::Exclusive, waitMilliseconds) == 0;
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tessel::platform
