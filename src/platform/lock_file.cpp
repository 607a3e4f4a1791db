#include "platform/lock_file.h"

#include "platform/file_name_codec.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessel::platform {

ExclusiveFileLock::ExclusiveFileLock(const QString &fileName, int waitMilliseconds)
{
    fd_ = ::open(EncodeFileName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 0600);
    if (fd_ < 0)
        return;
    const QDeadlineTimer deadline(waitMilliseconds);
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

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tessel::platform
