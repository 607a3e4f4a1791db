#include "config/settings_file_io.h"

#include "common/paths.h"
#include "common/system_error.h"
#include "platform/file_name_codec.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {
namespace {

// Far beyond any real settings file (a few hundred bytes per item); a larger file is some other file
// chosen by mistake, and reading it whole could exhaust memory.
constexpr qsizetype kLargestSettingsFile = qsizetype(64) * 1024 * 1024;

FileIdentity IdentityFromStatus(const struct stat &status)
{
    return FileIdentity{true, status.st_dev, status.st_ino, status.st_size,
                        qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

QString RandomLetters(int count)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return text;
}

} // namespace

QString Located(const QString &fileName, int errorNumber)
{
    return fileName + QStringLiteral(": ") + SystemErrorText(errorNumber);
}

FileIdentity IdentityOf(const QString &fileName)
{
    struct stat status
    {
    };
    if (::stat(platform::EncodeFileName(fileName).constData(), &status) != 0)
        return FileIdentity{};
    return IdentityFromStatus(status);
}

ReadOutcome ReadWholeFile(const QString &fileName, QByteArray &bytes, QString &errorText,
                          FileIdentity *identity)
{
    if (identity)
        *identity = FileIdentity{};
    const QByteArray encoded = platform::EncodeFileName(fileName);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return ReadOutcome::Missing;
        errorText = Located(fileName, error);
        return ReadOutcome::Failed;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            errorText = Located(fileName, EISDIR);
        else if (info.st_mode != 0)
            errorText = fileName + QStringLiteral(": not a regular file");
        else
            errorText = Located(fileName, error);
        return ReadOutcome::Failed;
    }
    if (identity)
        *identity = IdentityFromStatus(info);
    if (info.st_size > kLargestSettingsFile) {
        ::close(fd);
        errorText = fileName + QStringLiteral(": too large for a settings file");
        return ReadOutcome::Failed;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            errorText = Located(fileName, errno);
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (got == 0)
            break;
        if (bytes.size() + got > kLargestSettingsFile) {
            errorText = fileName + QStringLiteral(": too large for a settings file");
            ::close(fd);
            return ReadOutcome::Failed;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return ReadOutcome::Read;
}

int CreatePrivateFile(const QString &prefix, QString &createdName, QString &errorText)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + RandomLetters(8);
        const int fd = ::open(platform::EncodeFileName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd >= 0) {
            createdName = name;
            return fd;
        }
        if (errno != EEXIST) {
            errorText = Located(name, errno);
            return -1;
        }
    }
    errorText = Located(prefix + QStringLiteral("*"), EEXIST);
    return -1;
}

int WriteFlushAndClose(int fd, const QByteArray &bytes)
{
    int error = 0;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        data += written;
        left -= written;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A late write error on some file systems shows only at the close.
    if (::close(fd) != 0 && errno != EINTR && error == 0)
        error = errno;
    return error;
}

void SyncFolderOf(const QString &fileName)
{
    const QString parent = ParentFolder(fileName);
    const QByteArray folder = parent.isEmpty() ? QByteArray(".") : platform::EncodeFileName(parent);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace tessel
