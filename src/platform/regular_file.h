#pragma once

#include "platform/file_status.h"

#include <QString>

// Opening a file by name when only a regular file will do: never through a link, never blocking on a pipe
// or device put in its place, and whatever else stands under the name closed again at once.
namespace tessel::platform {

enum class RegularFileAccess {
    Read,
    Append, // writes go to the end; a missing file is made (mode 0666, narrowed by the umask)
};

enum class RequiredOwner {
    Anyone,
    CurrentUser, // a file of another user is refused, as a program run as root must not write the user's
};

struct RegularFileOpening
{
    enum class Failure { None, System, NotRegularFile, NotOwnFile };

    Failure failure = Failure::None;
    int error = 0;     // the errno when failure is System (ELOOP for a link in the file's place)
    int fd = -1;       // open when failure is None; the caller closes it
    FileStatus status; // the opened file's, when it was opened
};

RegularFileOpening OpenRegularFile(const QString &fileName, RegularFileAccess access,
                                   RequiredOwner owner = RequiredOwner::Anyone);

} // namespace tessel::platform
