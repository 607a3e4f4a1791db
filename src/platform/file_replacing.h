#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// Replacing a whole file by name so that a complete file stands under the name at every moment: the new
// text goes to a private file of its own beside it, is flushed to the disk, and takes the name in one
// rename, after which the folder is flushed too.
namespace tessel::platform {

// Which file stands under a name and how it stood: a writer that finds another file there than the one
// it read lost a race with a program that wrote meanwhile.
struct FileVersion
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds

    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

FileVersion FileVersionOf(const struct stat &status);
// The file a name leads to (a link is followed, as reading follows it); exists is false when none.
FileVersion FileVersionOf(const QString &fileName);

// Creates the file name, new (never one that exists, never through a link), with the permission bits
// mode narrowed by the umask, open for writing in fd. Returns 0 or an errno.
int CreateNewFile(const QString &name, mode_t mode, int &fd);

// The same, readable and writable by the user alone from the moment it exists.
int CreatePrivateFile(const QString &name, int &fd);

// The same under prefix followed by random letters: another program's file of the same prefix is never
// touched. name receives the name created, or the last one tried; EEXIST when every name tried was taken.
int CreatePrivateFileNamedLike(const QString &prefix, QString &name, int &fd);

// Sets the permission bits (0777) of the file held by fd. Returns 0 or an errno.
int SetPermissionBits(int fd, mode_t bits);

// Writes all bytes, flushes them to the disk and closes fd (also on failure). Returns 0 or an errno.
int WriteFlushAndClose(int fd, const QByteArray &bytes);

// Flushes the folder that holds fileName, so that a rename in it is on the disk.
void FlushFolderOf(const QString &fileName);

// Puts the complete file replacement under fileName in one rename and flushes the folder. With a
// backupName, the file under fileName gets that name first: linked through a name of its own, so that
// fileName never stands empty, or moved where links are not possible, and then moved back should the
// replacement fail; a folder in fileName's place is never moved. replacement is removed on failure. Returns 0
// or the errno of the replacing rename.
int ReplaceFileWith(const QString &replacement, const QString &fileName, const QString &backupName);

} // namespace tessel::platform
