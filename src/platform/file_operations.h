#pragma once

#include "platform/folder_handle.h"

#include <QString>

// Creating, changing and removing entries. Below an item's roots everything is done relative to a held
// folder descriptor, never following a symbolic link: a link met where a folder or file is expected is
// dealt with as a link, and no step can be led out of the folder it was asked to work in.
namespace tessel::platform {

// Creates path with every missing parent, as typed (links along the path followed). Returns 0 or the
// errno of the step that failed.
int MakeFolderPath(const QString &path);

// Return 0 or an errno.
int RemoveFile(const QString &path);        // a file, link, FIFO or device node; never a folder
int RemoveEmptyFolder(const QString &path); // a real folder that holds nothing

// Makes a symbolic link linkName that points at target (kept as given). Returns 0 or an errno (EEXIST
// when something has the name already).
int MakeSymbolicLink(const QString &target, const QString &linkName);

// Gives the entry at from the name to (one rename, within one file system). Returns 0 or an errno.
int RenameEntry(const QString &from, const QString &to);

// name inside folder: a file, link, FIFO or device node (never a folder); an empty real folder; anything
// with all it holds (folders inside opened by descriptor, links removed as links). Return 0 or an errno.
int RemoveFileAt(int folder, const QString &name);
int RemoveEmptyFolderAt(int folder, const QString &name);
int RemoveTreeAt(int folder, const QString &name);

// The "read-only" bit of name inside folder cleared: owner write for a file; owner read, write and search
// for a folder, so that its contents can be removed. The change is made to the entry that was looked at,
// never to what a name put in its place meanwhile leads to; a link is left alone (its mode means nothing).
// Returns 0 or an errno.
int MakeOwnerWritableAt(int folder, const QString &name);

// Gives an entry of folder a name that differs from its own only in letter case, on a file system that
// ignores case (where a direct rename would find the two names to be one entry and do nothing). Goes
// through a temporary name in the same folder and moves back when to turns out to name something else.
// Returns 0 or the errno of the step that failed.
int RenameLetterCaseAt(int folder, const QString &from, const QString &to);

// Opens the folder name inside parent, making it when it is missing (with the metadata of the folder
// held by source, when source is not -1; see MakeFolderLikeAt). A link found there is removed (the link,
// never what it points at) and a real folder made in its place. made tells whether the folder was made
// now. Returns 0 or an errno (ENOTDIR when something other than a folder or a link is in the way).
int OpenOrMakeFolderBelow(int parent, const QString &name, int source, FolderHandle &folder, bool &made);

} // namespace tessel::platform
