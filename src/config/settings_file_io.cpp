#include "config/settings_file_io.h"

#include "common/paths.h"
#include "common/system_error.h"
#include "platform/byte_paths.h"
#include "platform/file_name_codec.h"
#include "platform/file_reading.h"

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
    using Failure = platform::WholeFileRead::Failure;
    const platform::WholeFileRead read = platform::ReadRegularFile(fileName, bytes, kLargestSettingsFile);
    if (identity)
        *identity =
            read.opened && S_ISREG(read.status.st_mode) ? IdentityFromStatus(read.status) : FileIdentity{};
    switch (read.failure) {
    case Failure::None:
        return ReadOutcome::Read;
    case Failure::System:
        if (!read.opened && (read.error == ENOENT || read.error == ENOTDIR))
            return ReadOutcome::Missing;
        errorText = Located(fileName, read.error);
        break;
    case Failure::NotRegularFile:
        errorText = fileName + QStringLiteral(": not a regular file");
        break;
    case Failure::TooLarge:
        errorText = fileName + QStringLiteral(": too large for a settings file");
        break;
    }
    return ReadOutcome::Failed;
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
    const QByteArray folder = platform::ParentFolderOf(platform::EncodeFileName(fileName));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace tessel
