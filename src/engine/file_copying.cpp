#include "common/paths.h"
#include "common/system_error.h"
#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "platform/file_copy.h"
#include "platform/file_name_codec.h"
#include "platform/file_status.h"

#include <cerrno>
#include <cmath>

namespace tessel::engine {

void FolderEngine::copythefile(const QString &source, const QString &destination, quint64 sourceSize,
                               platform::EntryKind kind)
{
    platform::FolderHandle from, to;
    int error = platform::OpenFolderAsTyped(ParentFolder(source), from);
    if (error == 0)
        error = platform::OpenFolderAsTyped(ParentFolder(destination), to);
    if (error != 0) {
        feedback_.CountFailedFile(source, SystemErrorText(error));
        return;
    }
    CopyOne(CopyPlace{from.fd(), AddBackslash(ParentFolder(source)), to.fd(), ParentFolder(destination),
                      DestinationTree::Main, QString()},
            LastName(source), LastName(destination), sourceSize, kind);
}

platform::CopyResult FolderEngine::CopyOne(const CopyPlace &place, const QString &sourceName,
                                           const QString &destinationName, quint64 sourceSize,
                                           platform::EntryKind kind)
{
    truncounters &counters = feedback_.counters();
    const QString source = place.sourcePath + sourceName;
    const QString destination = JoinPath(place.destinationPath, destinationName);
    feedback_.SetProgress(0);
    counters.lowdiskfile = false;
    if (sourceSize > kDisplayThreshold) {
        feedback_.ShowCopyingText(QStringLiteral("Copying: "));
        feedback_.ShowFileLabel(source);
    }
    // Pause and Stop pressed just before this file are seen before it starts: after Stop nothing is
    // copied, not even an empty file or a link, which take no chunk whose progress could cancel them.
    feedback_.LetMessagesRun();
    if (counters.stoprequested)
        return {platform::CopyStatus::Cancelled, 0, {}};

    platform::CopyResult result;
    quint64 bytesCopied = 0;
    if (kind == platform::EntryKind::Link) {
        result = platform::CopyLinkAt(place.sourceFolder, sourceName, place.destinationFolder,
                                      destinationName, destination);
    } else {
        result = platform::CopyFileAt(
            place.sourceFolder, sourceName, place.destinationFolder, destinationName, destination,
            [this, &bytesCopied](quint64 total, quint64 copied) {
                bytesCopied = copied;
                if (total != 0)
                    feedback_.SetProgress(int(std::lround(double(copied) / double(total) * 100.0)));
                feedback_.LetMessagesRun();
                return !feedback_.counters().stoprequested;
            });
    }

    if (result.status == platform::CopyStatus::Copied) {
        writtenFileSystems_.Note(place.destinationFolder, place.destinationPath);
        if (!counters.stoprequested) {
            ++counters.filescopied;
            counters.bytescopied += bytesCopied;
            feedback_.log().logCopied(source);
        }
    } else if (!counters.stoprequested) {
        // A cancel is only ever asked for by Stop; anything else that failed is the file's failure.
        feedback_.CountFailedFile(source, SystemErrorText(result.error));
        // Lack of space is inferred: the file did not fit into what the destination has left.
        const qint64 freeBytes = platform::FreeBytesAt(place.destinationFolder, place.destinationPath);
        const auto current = platform::StatAt(place.sourceFolder, sourceName);
        if (freeBytes != -1 && current && freeBytes < qint64(current->size)) {
            counters.lowdiskfile = true;
            counters.lowdiskrun = true;
        }
    }
    feedback_.LetMessagesRun();
    return result;
}

} // namespace tessel::engine
