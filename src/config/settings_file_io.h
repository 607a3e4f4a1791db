#pragma once

#include "platform/file_replacing.h"

#include <QByteArray>
#include <QString>

// Reading the settings file's bytes: only a regular file of sane size is read.
namespace tessel {
inline namespace config {

enum class ReadOutcome { Read, Missing, Failed };

// The whole file, and which file it was. A folder, a pipe or a device in the file's place fails
// instead of blocking or running on for ever; *errorText names the file and the reason.
ReadOutcome ReadWholeFile(const QString &fileName, QByteArray &bytes,
                          platform::FileVersion *version = nullptr, QString *errorText = nullptr);

} // namespace config
} // namespace tessel
