#pragma once

#include "platform/folder_handle.h"
#include "platform/temporary_entries.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Copies that never leave a half-written file under the destination's name: the data goes to an unnamed
// file in the destination folder (or, where the file system has none, to a locked temporary name there),
// only the data regions of a file with holes; it gets the source's extended attributes, ACLs, mode and
// owner (see file_metadata.h) and modification time (to the nanosecond), and is then linked or renamed
// into place. Cancel or failure removes the temporary file; an older destination copy stays as it was.
// Everything is relative to held folder descriptors: the source is opened without following a link, and
// the copy can only ever land in the folder it was asked for.
namespace tessel::platform {

enum class CopyStatus { Copied, Failed, Cancelled };

struct CopyResult
{
    CopyStatus status = CopyStatus::Failed;
    int error = 0;       // errno when Failed
    FileIdentity copy{}; // the copy made, when Copied
};

// Told the total and the bytes copied so far after every chunk; answering false cancels the copy.
using CopyProgress = std::function<bool(quint64 total, quint64 copied)>;

// Copies the regular file sourceName of sourceFolder to destinationName in destinationFolder, replacing
// what is there (a file or a link; never a folder). shownDestination names the copy in fault injection.
CopyResult CopyFileAt(int sourceFolder, const QString &sourceName, int destinationFolder,
                      const QString &destinationName, const QString &shownDestination,
                      const CopyProgress &progress);

// Recreates the symbolic link sourceName of sourceFolder as destinationName in destinationFolder
// (pointing where the source points, with its times, and its owner when running as root).
CopyResult CopyLinkAt(int sourceFolder, const QString &sourceName, int destinationFolder,
                      const QString &destinationName, const QString &shownDestination);

// Gives copyName in copyFolder, which must still be the regular file expected (ESTALE when it is not),
// the further name destinationName in destinationFolder (a hard link), replacing what that name holds at
// once, never leaving it without a name. Returns 0 or an errno (EXDEV across file systems, EPERM or
// EMLINK where the file system cannot link).
int LinkCopyAt(int copyFolder, const QString &copyName, const FileIdentity &expected, int destinationFolder,
               const QString &destinationName);

// The same three by full paths, for single files outside a walk: each parent folder is opened as typed,
// the last names are never followed.
CopyResult CopyFileReplacing(const QString &source, const QString &destination, const CopyProgress &progress);
CopyResult CopyLinkReplacing(const QString &source, const QString &destination);
int LinkReplacing(const QString &existing, const QString &destination);

} // namespace tessel::platform
