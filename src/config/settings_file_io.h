#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reading and writing the settings file's bytes: only a regular file of sane size is read, and files
// are written under names of their own, private from the moment they exist.
namespace tessel {

enum class ReadOutcome { Read, Missing, Failed };

// Which file stands under a name: a save that finds another file there than the one it read lost a
// race with a program that wrote without waiting for the lock.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The file a name leads to (a link is followed, as reading follows it).
FileIdentity IdentityOf(const QString &fileName);

// The whole file, and which file it was. A folder, a pipe or a device in the file's place fails
// instead of blocking or running on for ever; errorText names the file and the reason.
ReadOutcome ReadWholeFile(const QString &fileName, QByteArray &bytes, QString &errorText,
                          FileIdentity *identity = nullptr);

// "fileName: reason" for the system error.
QString Located(const QString &fileName, int errorNumber);

// A new file of its own, readable and writable by the user alone, named prefix followed by random
// letters (another program's file of the same prefix is never touched). Returns the descriptor, -1
// with errorText set when none could be made.
int CreatePrivateFile(const QString &prefix, QString &createdName, QString &errorText);

// Writes all bytes, flushes them to the disk and closes fd (also on failure); the error number, 0 on
// success.
int WriteFlushAndClose(int fd, const QByteArray &bytes);

// Flushes the folder that holds fileName, so a rename in it is on the disk.
void SyncFolderOf(const QString &fileName);

} // namespace tessel
