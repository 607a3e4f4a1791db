#include "platform/file_writing.h"

#include <cerrno>
#include <unistd.h>

namespace tessel::platform {

int WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

int WriteInOneCall(int fd, const QByteArray &bytes, qsizetype &written)
{
    ssize_t count;
    do
        count = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    while (count < 0 && errno == EINTR);
    written = count < 0 ? 0 : qsizetype(count);
    return count < 0 ? errno : 0;
}

int CloseFile(int fd)
{
    // Linux lets the descriptor go even when close is interrupted: it must not be closed again.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace tessel::platform
