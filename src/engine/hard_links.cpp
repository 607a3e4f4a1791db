#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "platform/file_copy.h"

// Hard links within one item: a source file with several names is copied once; every further name of it
// met in the same item becomes a further name of that copy, as the source has it.
namespace tessel::engine {
namespace {

bool HasOtherNames(const platform::DirectoryEntry &entry)
{
    return entry.status.kind == platform::EntryKind::File && entry.status.links > 1;
}

} // namespace

void FolderEngine::CopyOrLink(const QString &source, const QString &destination,
                              const platform::DirectoryEntry &entry)
{
    if (!HasOtherNames(entry)) {
        copythefile(source, destination, entry.status.size, entry.status.kind);
        return;
    }
    if (counters_.stoprequested)
        return; // Stop was pressed while this file was compared: no link is made after it
    const SourceIdentity identity{entry.status.device, entry.status.inode};
    const auto earlier = copiesOfLinkedFiles_.find(identity);
    // Another file system or one without links (EXDEV, EPERM, EMLINK): this name gets a copy of its own.
    if (earlier != copiesOfLinkedFiles_.end() && platform::LinkReplacing(earlier->second, destination) == 0) {
        writtenFileSystems_.Note(destination.left(destination.lastIndexOf(QLatin1Char('/'))));
        if (!counters_.stoprequested) {
            ++counters_.filescopied;
            log_.logCopied(source);
        }
        return;
    }
    const quint64 copiedBefore = counters_.filescopied;
    copythefile(source, destination, entry.status.size, entry.status.kind);
    if (counters_.filescopied > copiedBefore)
        copiesOfLinkedFiles_.insert_or_assign(identity, destination);
}

void FolderEngine::RememberUpToDateCopy(const QString &destination, const platform::DirectoryEntry &entry)
{
    if (HasOtherNames(entry))
        copiesOfLinkedFiles_.try_emplace(SourceIdentity{entry.status.device, entry.status.inode},
                                         destination);
}

} // namespace tessel::engine
