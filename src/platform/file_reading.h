#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <sys/stat.h>

// Reading a whole file by name. Only a regular file is read: a pipe or device in its place fails at
// once instead of blocking or running on for ever, and a folder fails as the system fails reading one.
namespace tessel::platform {

struct WholeFileRead
{
    enum class Failure { None, System, NotRegularFile, TooLarge };

    Failure failure = Failure::None;
    int error = 0;       // the errno when failure is System (EISDIR for a folder)
    bool opened = false; // status holds the opened file's facts (also for NotRegularFile and TooLarge)
    struct stat status = {};
};

// Reads the file a name leads to (a link is followed) into bytes. A file larger than largest fails with
// TooLarge without being read whole into memory.
WholeFileRead ReadRegularFile(const QString &fileName, QByteArray &bytes,
                              qint64 largest = std::numeric_limits<qint64>::max());

// Reads up to count bytes of the file held by fd from offset on, fewer where the file ends first. Returns
// 0 or the errno of the read; bytes holds what was read before a failure.
int ReadAt(int fd, qint64 offset, qsizetype count, QByteArray &bytes);

// Reads at most count bytes from the start of the file a name leads to, never blocking on a pipe put in
// its place. Returns 0 or the errno of the open or the read.
int ReadFileStart(const QString &fileName, qsizetype count, QByteArray &bytes);

} // namespace tessel::platform
