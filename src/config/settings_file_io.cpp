#include "config/settings_file_io.h"

#include "common/paths.h"
#include "platform/file_reading.h"

#include <cerrno>

namespace tessel {
inline namespace config {
namespace {

// Far beyond any real settings file (a few hundred bytes per item); a larger file is some other file
// chosen by mistake, and reading it whole could exhaust memory.
constexpr qsizetype kLargestSettingsFile = qsizetype(64) * 1024 * 1024;

} // namespace

ReadOutcome ReadWholeFile(const QString &fileName, QByteArray &bytes, platform::FileVersion *version,
                          QString *errorText)
{
    using Failure = platform::WholeFileRead::Failure;
    const platform::WholeFileRead read = platform::ReadRegularFile(fileName, bytes, kLargestSettingsFile);
    if (version)
        *version = read.opened && S_ISREG(read.status.st_mode) ? platform::FileVersionOf(read.status)
                                                               : platform::FileVersion{};
    if (read.failure == Failure::None)
        return ReadOutcome::Read;
    if (read.failure == Failure::System && !read.opened && (read.error == ENOENT || read.error == ENOTDIR))
        return ReadOutcome::Missing;
    if (errorText) {
        *errorText = read.failure == Failure::TooLarge
                         ? fileName + QStringLiteral(": too large for a settings file")
                         : ReadFailureText(fileName, read);
    }
    return ReadOutcome::Failed;
}

} // namespace config
} // namespace tessel
