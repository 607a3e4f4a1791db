#include "log/line_file.h"

#include "log/log_text.h"
#include "platform/file_operations.h"
#include "platform/file_replacing.h"
#include "platform/file_status.h"
#include "platform/file_writing.h"
#include "platform/regular_file.h"

namespace tessel::log {

QByteArray LineBytes(const QString &text)
{
    // Bytes of a name that are not UTF-8 are written visibly, never as "?" (callers escape names
    // themselves; this catches what reaches a line unescaped).
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            line += u' ';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += c;
            line += text[++i];
        } else if (c.isSurrogate()) {
            line += VisibleText(QString(c));
        } else {
            line += c;
        }
    }
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    return bytes;
}

AppendResult AppendToFile(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.isEmpty())
        return AppendResult::CouldNotCreate;
    // One call both creates a missing file and opens an existing one for appending. A pipe in the log's
    // place fails instead of waiting for a reader. A link in the log's place is not followed: a program
    // run as root over a user's folder would otherwise append to whatever file the user points it at.
    // Only the user's own regular file takes lines: not a device, and not another user's log.
    const platform::RegularFileOpening opening = platform::OpenRegularFile(
        fileName, platform::RegularFileAccess::Append, platform::RequiredOwner::CurrentUser);
    if (opening.failure == platform::RegularFileOpening::Failure::System)
        return platform::StatNoFollow(fileName) ? AppendResult::CouldNotOpen : AppendResult::CouldNotCreate;
    if (opening.failure != platform::RegularFileOpening::Failure::None)
        return AppendResult::CouldNotOpen;
    const bool written = platform::WriteAll(opening.fd, bytes) == 0;
    const bool closed = platform::CloseFile(opening.fd) == 0;
    return written && closed ? AppendResult::Appended : AppendResult::WriteFailed;
}

bool RecreateEmptyFile(const QString &fileName)
{
    // Made like any file the user makes: the umask decides who may read it.
    constexpr mode_t kNewFileMode = 0666;
    int fd = -1;
    return platform::RemoveFile(fileName) == 0 && platform::CreateNewFile(fileName, kNewFileMode, fd) == 0 &&
           platform::CloseFile(fd) == 0;
}

bool LogFileExists(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    const std::optional<platform::FileStatus> status = platform::StatFollowing(fileName);
    return status && status->kind != platform::EntryKind::Folder;
}

} // namespace tessel::log
