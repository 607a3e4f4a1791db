#include "log/line_file.h"

#include "log/log_text.h"
#include "platform/file_name_codec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::log {
namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, like any file the user makes

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int OpenRetrying(const QByteArray &path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

QByteArray LineBytes(const QString &text)
{
    // Bytes of a name that are not UTF-8 are written visibly, never as "?" (callers escape names
    // themselves; this catches what reaches a line unescaped).
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            line += u' ';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += c;
            line += text[++i];
        } else if (c.isSurrogate()) {
            line += VisibleText(QString(c));
        } else {
            line += c;
        }
    }
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    return bytes;
}

AppendResult AppendToFile(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.isEmpty())
        return AppendResult::CouldNotCreate;
    const QByteArray path = platform::EncodeFileName(fileName);
    // One call both creates a missing file and opens an existing one for appending. Without a reader a
    // named pipe in the log's place would block the open for ever; non-blocking, it fails instead
    // (regular files ignore the flag). A link in the log's place is not followed: a program run as root
    // over a user's folder would otherwise append to whatever file the user points it at.
    const int fd =
        OpenRetrying(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        struct stat info;
        return ::lstat(path.constData(), &info) == 0 ? AppendResult::CouldNotOpen
                                                     : AppendResult::CouldNotCreate;
    }
    // Only the user's own regular file takes lines: not a device, and not another user's log.
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
        ::close(fd);
        return AppendResult::CouldNotOpen;
    }
    const bool written = WriteAll(fd, bytes.constData(), bytes.size());
    const bool closed = ::close(fd) == 0;
    return written && closed ? AppendResult::Appended : AppendResult::WriteFailed;
}

bool RecreateEmptyFile(const QString &fileName)
{
    const QByteArray path = platform::EncodeFileName(fileName);
    if (::unlink(path.constData()) != 0)
        return false;
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool LogFileExists(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    struct stat info;
    return ::stat(platform::EncodeFileName(fileName).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace tessel::log
