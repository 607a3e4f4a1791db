#pragma once

#include <QString>

#include <sys/stat.h>

// What a copy carries besides its data and times, so that a restore gives back the same file: extended
// attributes (POSIX ACLs are two of them), and, when the program runs as root, the owner, the group and
// the whole mode. As an ordinary user a copy gets the permission bits only, and the user namespace of
// extended attributes with the ACLs. A destination that cannot hold extended attributes or owners (vfat,
// some network file systems) gets what it can hold without complaint.
namespace tessel::platform {

// True when copies take their owner, group and special mode bits from the source (running as root).
bool CopiesCarryOwners();

// Gives the open file or folder `to` the extended attributes, owner and mode of the open `from`, whose
// status is `info`. Returns 0 or the errno of what could not be carried.
int CarryMetadata(int from, int to, const struct stat &info);

// Creates the folder destination (its parent exists) with the extended attributes, ACLs, owner and mode of
// the folder source. It is made under a temporary name and renamed once complete, so it never exists under
// its name without them. An existing folder at destination is left as it is; when the source cannot be
// opened, the folder is made plain. Returns 0 or an errno.
int MakeFolderLike(const QString &source, const QString &destination);

} // namespace tessel::platform
