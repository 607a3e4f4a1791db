#include "config/settings_file_io.h"

#include "common/system_error.h"
#include "platform/file_reading.h"

#include <cerrno>

namespace tessel {
namespace {

// Far beyond any real settings file (a few hundred bytes per item); a larger file is some other file
// chosen by mistake, and reading it whole could exhaust memory.
constexpr qsizetype kLargestSettingsFile = qsizetype(64) * 1024 * 1024;

} // namespace

QString Located(const QString &fileName, int errorNumber)
{
    return fileName + QStringLiteral(": ") + SystemErrorText(errorNumber);
}

ReadOutcome ReadWholeFile(const QString &fileName, QByteArray &bytes, QString &errorText,
                          platform::FileVersion *version)
{
    using Failure = platform::WholeFileRead::Failure;
    const platform::WholeFileRead read = platform::ReadRegularFile(fileName, bytes, kLargestSettingsFile);
    if (version)
        *version = read.opened && S_ISREG(read.status.st_mode) ? platform::FileVersionOf(read.status)
                                                               : platform::FileVersion{};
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

} // namespace tessel
