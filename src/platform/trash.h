#pragma once

#include "platform/file_status.h"
#include "platform/folder_handle.h"

#include <QString>

#include <map>

// The desktop's trash as the freedesktop.org trash layout defines it, so that file managers list and
// restore what the program put there: the home trash ($XDG_DATA_HOME/Trash) for what lies on the home
// file system, and a trash at the top of any other volume ($top/.Trash/UID when an administrator made a
// sticky, root-owned $top/.Trash, else $top/.Trash-UID). Every trash folder is opened by descriptor and
// checked there, on the folder that is then used: a real folder, not a link, owned by the user and open
// to nobody else; a trash that fails a check is refused with the reason, naming it. Works on the names'
// bytes, so every name the file system holds can go, and every step is bounded: a move either happens or
// says why not.
namespace tessel::platform {

struct TrashOutcome
{
    int error = 0;  // 0 when the entry is in the trash
    QString reason; // why the trash could not take it, naming the trash; empty when the errno says it
};

// The trash folders of one run, opened once per file system and then held.
class Trash
{
public:
    Trash();
    ~Trash();
    Trash(const Trash &) = delete;
    Trash &operator=(const Trash &) = delete;

    // Moves name of folder, a file, a link (the link itself, never what it points at) or a whole folder,
    // into the trash of its file system, with an info file that names its original place and the time of
    // deletion. On failure nothing of the attempt is left in the trash. shownFolder names folder when the
    // system cannot tell its place.
    TrashOutcome MoveToTrash(int folder, const QString &name, const QString &shownFolder);

    // True when name inside parent, a folder whose status is status, is a trash folder: the home trash,
    // or a ".Trash" or ".Trash-UID" folder at the top of a volume. A mirror of a drive's top must leave
    // the drive's trash alone instead of emptying it.
    bool IsTrashFolder(int parent, const QString &name, const FileStatus &status);

private:
    struct Place;
    TrashOutcome PlaceFor(int folder, dev_t device, Place *&place);

    std::map<dev_t, Place> places_;
};

// One move by path: the parent folder is opened as typed, the last name is never followed. Returns 0 or
// an errno; *reason, when given, gets the reason a trash gave.
int MoveToTrash(const QString &path, QString *reason = nullptr);

bool IsTrashFolder(const QString &path);

} // namespace tessel::platform
