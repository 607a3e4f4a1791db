#pragma once

#include <QString>

// The desktop's trash as the freedesktop.org trash layout defines it, so that file managers list and
// restore what the program put there: the home trash ($XDG_DATA_HOME/Trash) for what lies on the home
// file system, and a trash at the top of any other volume ($top/.Trash/UID when an administrator made a
// sticky shared $top/.Trash, else $top/.Trash-UID). Works on the names' bytes, so every name the file
// system holds can go, and every step is bounded: a move either happens or returns its errno.
namespace tessel::platform {

// Moves a file, a link (the link itself, never what it points at) or a whole folder into the trash of
// its file system, with an info file that names the original place and the time of deletion. Returns 0
// or the errno of the step that failed; on failure nothing of the attempt is left in the trash.
int MoveToTrash(const QString &path);

// True when path is a trash folder: the home trash, or a ".Trash" or ".Trash-UID" folder at the top of
// a volume. A mirror of a drive's top must leave the drive's trash alone instead of emptying it.
bool IsTrashFolder(const QString &path);

} // namespace tessel::platform
