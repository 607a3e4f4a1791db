#pragma once

#include <QString>

// Creating and removing files and folders by their exact names; nothing here follows a symbolic link
// at the end of a path.
namespace tessel::platform {

// Creates path with every missing parent. Returns 0 or the errno of the step that failed.
int MakeFolderPath(const QString &path);

// Creates base/relative. base is followed as named, links included, and made with its parents when
// missing; below it nothing is ever followed: a link found where a folder of relative belongs is removed
// (the link, not what it points at) and a real folder made in its place. Returns 0 or the errno of the
// step that failed (ENOTDIR when something other than a folder or link is in the way).
int MakeRealFolderBelow(const QString &base, const QString &relative);

bool RemoveFile(const QString &path);        // a file, link, FIFO or device node; never a folder
bool RemoveEmptyFolder(const QString &path); // a real folder that holds nothing

// The "read-only" bit cleared: owner write for a file; owner read, write and search for a folder, so
// that its contents can be removed. Links are left alone (their mode means nothing).
bool MakeOwnerWritable(const QString &path);

// Gives an entry a name that differs from its own only in letter case, on a file system that ignores case
// (where a direct rename would find the two names to be one entry and do nothing). Goes through a
// temporary name in the same folder and moves back when to turns out to name something else. Returns 0
// or the errno of the step that failed.
int RenameLetterCase(const QString &from, const QString &to);

// Moves a file (not a folder) into the freedesktop.org trash: the home trash on the home file system,
// ".Trash-UID" at the top of any other. False when the file is missing, is a folder or could not go.
bool MoveToTrash(const QString &path);

} // namespace tessel::platform
