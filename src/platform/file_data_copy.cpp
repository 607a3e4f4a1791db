#include "platform/file_data_copy.h"

#include "platform/fault_injection.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tessel::platform {
namespace {

constexpr size_t kKernelChunk = 4 << 20; // progress and cancel are seen at least this often
constexpr size_t kBufferChunk = 1 << 20;

bool KernelCopyUnsupported(int error)
{
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

// Writes all of buffer at offset (or at the current position when offset is null).
int WriteAll(int out, const char *buffer, size_t size, off_t *offset)
{
    for (size_t written = 0; written < size;) {
        const ssize_t part = offset ? ::pwrite(out, buffer + written, size - written, *offset)
                                    : ::write(out, buffer + written, size - written);
        if (part < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += size_t(part);
        if (offset)
            *offset += part;
    }
    return 0;
}

// Copies from the current positions until the source ends.
int CopySequentially(int in, int out, quint64 total, const QString &destination, const CopyProgress &progress)
{
    quint64 copied = 0;
    bool kernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (const int injected = InjectedCopyFault(destination, copied))
            return injected;
        ssize_t done;
        if (kernel) {
            done = ::copy_file_range(in, nullptr, out, nullptr, kKernelChunk, 0);
            if (done < 0 && copied == 0 && KernelCopyUnsupported(errno)) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(kBufferChunk);
            done = ::read(in, buffer.data(), buffer.size());
            if (done > 0)
                if (const int error = WriteAll(out, buffer.data(), size_t(done), nullptr))
                    return error;
        }
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return 0;
        copied += quint64(done);
        if (progress && !progress(qMax(total, copied), copied))
            return -1;
    }
}

// Copies only the data regions the source reports, each at its own offset, then sets the size: holes stay
// holes. Progress counts the position in the file, so holes move the bar as if they had been copied.
int CopyDataRegions(int in, int out, quint64 total, const QString &destination, const CopyProgress &progress)
{
    quint64 written = 0;
    bool kernel = true;
    std::vector<char> buffer;
    for (off_t position = 0;;) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole from here to the end
            return errno;
        }
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        off_t from = data, to = data;
        while (from < hole) {
            if (const int injected = InjectedCopyFault(destination, written))
                return injected;
            const size_t step = size_t(qMin(off_t(kKernelChunk), hole - from));
            ssize_t done;
            if (kernel) {
                done = ::copy_file_range(in, &from, out, &to, step, 0);
                if (done < 0 && written == 0 && KernelCopyUnsupported(errno)) {
                    kernel = false;
                    continue;
                }
            } else {
                if (buffer.empty())
                    buffer.resize(kBufferChunk);
                done = ::pread(in, buffer.data(), qMin(step, buffer.size()), from);
                if (done > 0) {
                    if (const int error = WriteAll(out, buffer.data(), size_t(done), &to))
                        return error;
                    from += done;
                }
            }
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (done == 0)
                break; // the source became shorter while it was read
            written += quint64(done);
            if (progress && !progress(qMax(total, quint64(from)), quint64(from)))
                return -1;
        }
        position = hole;
    }
    // The size as the source has it now, so that a hole at the end is kept too.
    struct stat now;
    if (::fstat(in, &now) != 0)
        return errno;
    if (::ftruncate(out, now.st_size) != 0)
        return errno;
    return 0;
}

bool MayHaveHoles(const struct stat &info)
{
    return info.st_size > 0 && quint64(info.st_blocks) * 512 < quint64(info.st_size);
}

} // namespace

int CopyFileData(int in, int out, const struct stat &info, const QString &destination,
                 const CopyProgress &progress)
{
    if (MayHaveHoles(info)) {
        const int result = CopyDataRegions(in, out, quint64(info.st_size), destination, progress);
        // A file system that cannot tell where the data is: the whole file, holes read as zeros.
        if (result != EINVAL && result != ENOTSUP)
            return result;
        if (::ftruncate(out, 0) != 0 || ::lseek(in, 0, SEEK_SET) != 0 || ::lseek(out, 0, SEEK_SET) != 0)
            return errno;
    }
    return CopySequentially(in, out, quint64(info.st_size), destination, progress);
}

} // namespace tessel::platform
