#pragma once

#include "config/program_state.h"

#include <QString>

// Two copies of the program may use one settings file at once: a timed unattended run while the window
// is open. Each holds the table as it read it and writes its whole table at its end, so without care the
// one that ends last would put back what the other had changed. Saves therefore hold an advisory lock,
// and when the file on disk is no longer the one a program read, that program merges instead of
// overwriting:
// - a program whose only changes are "propagate deletions only once" items set back after their run
//   takes the file as it is now and sets back just those items, found by their group and item titles;
// - a program with other changes (the user's edits) keeps them, and takes the other program's set-backs
//   of items the user did not touch.
namespace tessel {

// An exclusive advisory lock on "<settings file>.lock" beside the settings file, held while a save
// decides what to write and writes it. Waits a bounded time for another program's save; a folder where
// the lock file cannot be made (read-only) or a lock not had in time leaves the save unlocked rather
// than blocking the program's end.
class SettingsLock
{
public:
    explicit SettingsLock(const QString &datafilename);
    ~SettingsLock();
    SettingsLock(const SettingsLock &) = delete;
    SettingsLock &operator=(const SettingsLock &) = delete;

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The lock file's name for a settings file.
QString SettingsLockFileName(const QString &datafilename);

// True when ours differs from base only in "only once" items set back to "don't propagate" (and in the
// window's place, which is no edit): the groups, their items, the checks and the options are otherwise
// as read.
bool OnlyResetsSince(const ProgramState &base, const ProgramState &ours);

// What a save writes when the file on disk (theirs) has changed since this program read it (base).
ProgramState MergeWithOtherProgram(const ProgramState &base, const ProgramState &ours,
                                   const ProgramState &theirs);

} // namespace tessel
