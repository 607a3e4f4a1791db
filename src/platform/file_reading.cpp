/*
 * Reads files by name or by descriptor into a QByteArray, retrying reads that a signal interrupts
 * and reporting failures as errno values or, for whole files, as a WholeFileRead. Opens by name
 * use O_NONBLOCK, so a FIFO put in a file's place does not hang the open.
 */
#include "platform/file_reading.h"

#include "platform/file_name_codec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tessel::platform {

WholeFileRead ReadRegularFile(const QString &fileName, QByteArray &bytes, qint64 largest)
{
    WholeFileRead result;
    const auto fail = [&result](WholeFileRead::Failure failure, int error = 0) {
        result.failure = failure;
        result.error = error;
        return result;
    };
    bytes.clear();
    // Not blocking on open: a named pipe in the file's place would otherwise wait for a writer.
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(WholeFileRead::Failure::System, errno);
    // The type and size come from the opened descriptor, not the name, so they describe the file
    // actually read.
    if (::fstat(fd, &result.status) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(WholeFileRead::Failure::System, error);
    }
    result.opened = true;
    if (!S_ISREG(result.status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(result.status.st_mode))
            return fail(WholeFileRead::Failure::System, EISDIR);
        return fail(WholeFileRead::Failure::NotRegularFile);
    }
    if (result.status.st_size > largest) {
        ::close(fd);
        return fail(WholeFileRead::Failure::TooLarge);
    }
    // Reserving the known size avoids repeated growth while appending.
    if (result.status.st_size > 0)
        bytes.reserve(qsizetype(result.status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return fail(WholeFileRead::Failure::System, error);
        }
        // The file may have grown since it was looked at.
        if (bytes.size() + count > largest) {
            ::close(fd);
            bytes.clear();
            return fail(WholeFileRead::Failure::TooLarge);
        }
        bytes.append(buffer, count);
    }
    ::close(fd);
    return result;
}

// pread leaves the descriptor's offset unchanged. The loop ends at end of file (n == 0) or on an
// error, and bytes is cut to what arrived. For example, 10 bytes asked at offset 95 of a 100-byte
// file give 5 bytes and 0.
int ReadAt(int fd, qint64 offset, qsizetype count, QByteArray &bytes)
{
    bytes.resize(count);
    qsizetype got = 0;
    int error = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes.data() + got, static_cast<size_t>(count - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return error;
}

int ReadFileStart(const QString &fileName, qsizetype count, QByteArray &bytes)
{
    bytes.clear();
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    bytes.resize(count);
    // There is a single read, so fewer than count bytes can come back before the file ends. A FIFO
    // with no data fails with EAGAIN instead of blocking, and a failed read leaves bytes empty.
    ssize_t read = 0;
    do
        read = ::read(fd, bytes.data(), size_t(count));
    while (read < 0 && errno == EINTR);
    const int error = read < 0 ? errno : 0;
    ::close(fd);
    bytes.resize(read < 0 ? 0 : qsizetype(read));
    return error;
}

} // namespace tessel::platform
