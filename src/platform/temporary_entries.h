#pragma once

#include "platform/folder_handle.h"

#include <QByteArray>
#include <QString>

// A copy or folder being made lives under a temporary name until it is complete, so that nothing ever
// stands under its real name unfinished. The writer holds a lock (flock) on every temporary file and
// folder for as long as it exists: a later run tells what a killed run left behind (nobody holds its
// lock) from what another running program is still writing (its lock is held), and removes only the
// former.
namespace tessel::platform {

// The prefix of every temporary name.
inline constexpr char kTemporaryCopyPrefix[] = ".tessel-partial-";

bool IsTemporaryName(const QString &name);

// A fresh temporary name (not yet checked against the folder).
QByteArray RandomTemporaryName();

// Creates a new regular file (mode 0600) in folder under a temporary name nobody else holds, open for
// writing in fd and locked while fd stays open. Returns 0 or an errno.
int CreateTemporaryFile(int folder, QByteArray &name, int &fd);

// Creates a new empty folder in folder under a temporary name, open in handle and locked while the
// handle stays open. Returns 0 or an errno.
int CreateTemporaryFolder(int folder, QByteArray &name, FolderHandle &handle);

// Locks the file held by fd as a temporary entry's writer does; for a file that gets a temporary name by
// other means (an unnamed file linked in). Returns 0 or an errno.
int LockAsTemporary(int fd);

enum class LeftoverOutcome {
    Removed,    // nobody held it: it was removed for good
    InUse,      // a running program holds it
    NotRemoved, // a leftover that could not be removed
};

// Removes the temporary entry name in folder, a file or a folder with all it holds, when no running
// program holds it. What cannot be locked (a link) counts as left over once it has not changed for ten
// minutes: a writer holds such a name only for the moment between two calls.
LeftoverOutcome RemoveIfLeftover(int folder, const QString &name);

} // namespace tessel::platform
