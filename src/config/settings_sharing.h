#pragma once

#include "platform/lock_file.h"

#include <QString>

// Two copies of the program may use one settings file at once: a timed unattended run while the window
// is open, or two windows. Saves hold an advisory lock while they decide what to write and write it, so
// that each merges with what the other saved last (settings_save.h).
namespace tessel {
inline namespace config {

// An exclusive advisory lock on "<settings file>.lock" beside the settings file, held while a save
// decides what to write and writes it. Waits a bounded time for another program's save; a folder where
// the lock file cannot be made (read-only) or a lock not had in time leaves the save unlocked rather
// than blocking the program's end.
class SettingsLock
{
public:
    explicit SettingsLock(const QString &datafilename);

    bool Held() const { return lock_.Held(); }

private:
    platform::ExclusiveFileLock lock_;
};

// The lock file's name for a settings file.
QString SettingsLockFileName(const QString &datafilename);

} // namespace config
} // namespace tessel
