#pragma once

#include "platform/file_status.h"

#include <QString>

#include <vector>

// Reads a folder's entries in the order the file system returns them, without following links.
namespace tessel::platform {

struct DirectoryEntry
{
    QString name;
    FileStatus status; // size, times, mode and owner are filled only when asked for
};

enum class ListDetail {
    KindOnly,   // name and kind: cheap, from the directory itself where the file system tells
    FullStatus, // also size, times, mode and owner of every entry
};

// Fills entries (cleared first) with every entry but "." and ".." of the folder held by fd, which is
// shownPath (named in fault injection only). Reads from the folder's start; fd must not be read by
// another thread at the same time. Returns 0, or the errno that kept the folder from being listed
// (entries then holds what was read before the error). An entry that vanishes while the folder is read
// is left out.
int ListDirectory(int fd, const QString &shownPath, ListDetail detail, std::vector<DirectoryEntry> &entries);

// The same for the folder at path, opened as typed (links along the path followed).
int ListDirectory(const QString &folder, ListDetail detail, std::vector<DirectoryEntry> &entries);

} // namespace tessel::platform
