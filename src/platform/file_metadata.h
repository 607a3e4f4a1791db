#pragma once

#include "platform/file_status.h"
#include "platform/folder_handle.h"

#include <QString>

#include <sys/stat.h>

// What a copy carries besides its data and times, so that a restore gives back the same file: extended
// attributes (POSIX ACLs are two of them), the owner and group, and the mode. Run as root, a copy gets the
// source's owner, group and whole mode. Run as an ordinary user, a copy is the user's; it keeps the group
// when the user belongs to it, and the set-user, set-group and sticky bits when it has the source's owner
// (and group), as the user's own files do; and it gets the user namespace of extended attributes with the
// ACLs. A destination that cannot hold extended attributes or owners (vfat, some network file systems)
// gets what it can hold without complaint.
namespace tessel::platform {

// True when copies take their owner and group from the source whoever owns it (running as root).
bool CopiesCarryOwners();

// Gives the open file or folder `to` the extended attributes, owner and mode of the open `from`, whose
// status is `info`. Carried attributes `to` has and `from` lacks are removed. Returns 0 or the errno of
// what could not be carried.
int CarryMetadata(int from, int to, const struct stat &info);

// Gives `to`, an earlier copy of `from`, what it lacks of the source's mode, owner and group, and, when
// compareAttributes, of its extended attributes and ACLs; the data and times are not touched. changed
// tells whether anything had to change. Returns 0 or an errno.
int RefreshMetadata(int from, int to, const struct stat &info, bool compareAttributes, bool &changed);

// True when the attributes or ACLs of a source may have changed since its copy was made or refreshed:
// any change to them changes the source's status-change time, which then is not before the copy's.
bool AttributesMayHaveChanged(const struct stat &source, const struct stat &copy);

// True when the copy of a file, by what the two listings say, may lack something of its source's mode,
// owner, group, attributes or ACLs; false means it is surely as it should be.
bool CopyMetadataMayDiffer(const FileStatus &source, const FileStatus &copy);

// RefreshMetadata for the regular file sourceName of sourceFolder and its copy copyName in copyFolder,
// each opened without following a link and checked to be a regular file. Returns 0 or an errno.
int RefreshCopyMetadataAt(int sourceFolder, const QString &sourceName, int copyFolder,
                          const QString &copyName, bool &changed);

// Makes the folder name inside parent, with the extended attributes, ACLs, owner and mode of the folder
// held by source (a plain folder when source is -1), and holds it open in folder. It is made under a
// temporary name and renamed once complete, so it never exists under its name without them. Returns 0 or
// an errno; EEXIST when something already has the name.
int MakeFolderLikeAt(int parent, const QByteArray &name, int source, FolderHandle &folder);

// The same by paths: the folder source (not followed when it is a link) and the new folder destination,
// whose parent is opened as typed. An existing folder at destination is left as it is; when the source
// cannot be opened, the folder is made plain. Returns 0 or an errno.
int MakeFolderLike(const QString &source, const QString &destination);

} // namespace tessel::platform
