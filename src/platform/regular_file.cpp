/*
 * Opens the name first and then judges the object actually opened, through fstat of its
 * descriptor. The check therefore applies to the very file that was opened, even if the name
 * changes in between. A refused or failed opening leaves no descriptor open.
 */
#include "platform/regular_file.h"

#include "platform/file_name_codec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tessel::platform {

RegularFileOpening OpenRegularFile(const QString &fileName, RegularFileAccess access, RequiredOwner owner)
{
    RegularFileOpening opening;
    // O_NONBLOCK keeps a FIFO from holding the open, and O_NOFOLLOW turns a link into ELOOP.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW |
                      (access == RegularFileAccess::Append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY);
    const QByteArray path = EncodeFileName(fileName);
    int fd;
    do
        fd = ::open(path.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    int error = fd < 0 ? errno : 0;
    std::optional<FileStatus> status;
    // When fstat fails, the descriptor is closed and its errno is reported as a System failure.
    if (fd >= 0 && !(status = StatOfDescriptor(fd, &error)))
        ::close(fd);
    if (!status) {
        opening.failure = RegularFileOpening::Failure::System;
        opening.error = error;
        return opening;
    }
    opening.status = *status;
    if (status->kind != EntryKind::File)
        opening.failure = RegularFileOpening::Failure::NotRegularFile;
    else if (owner == RequiredOwner::CurrentUser && status->owner != ::geteuid())
        opening.failure = RegularFileOpening::Failure::NotOwnFile;
    // On refusal the descriptor is closed, but status stays filled so the caller can tell what
    // stood there.
    if (opening.failure != RegularFileOpening::Failure::None)
        ::close(fd);
    else
        opening.fd = fd;
    return opening;
}

} // namespace tessel::platform
