#include "common/paths.h"
#include "engine/folder_engine.h"
#include "engine/stamped_folder_names.h"
#include "log/backup_log.h"
#include "platform/file_copy.h"
#include "platform/file_metadata.h"

// A new timestamped copy of a plain-copy item costs only what changed: a file that is, to the nanosecond
// and in every piece of metadata a copy carries, what the item's previous timestamped copy holds gets a
// further name of that copy instead of a copy of its own. Every timestamped folder stays complete on its
// own. The previous copy is found by its exact stamp name beside the new one and opened, like every folder
// below it, by descriptor without following a link.
namespace tessel::engine {

using platform::DirectoryEntry;
using platform::EntryKind;

void FolderEngine::OpenPreviousStampedCopy(ItemWalk &item, const platform::FolderHandle &parent,
                                           const QString &rootName)
{
    if (!rootName.endsWith(item.stampSuffix))
        return;
    const QString baseName = rootName.chopped(item.stampSuffix.size());
    std::vector<DirectoryEntry> entries;
    if (platform::ListDirectory(parent.fd(), QString(), platform::ListDetail::KindOnly, entries) != 0)
        return;
    QString newest;
    QDateTime newestMoment;
    for (const DirectoryEntry &entry : entries) {
        if (entry.status.kind != EntryKind::Folder || entry.name == rootName)
            continue;
        const std::optional<QDateTime> moment = StampOfFolderName(entry.name, baseName);
        if (moment && (newest.isEmpty() || *moment > newestMoment)) {
            newest = entry.name;
            newestMoment = *moment;
        }
    }
    platform::FolderHandle previous;
    if (!newest.isEmpty() && platform::OpenFolderBelow(parent.fd(), newest, previous) == 0)
        item.previous.Reset(std::move(previous));
}

bool FolderEngine::LinkUnchangedFile(ItemWalk &item, FolderTurn &turn, const DirectoryEntry &entry)
{
    truncounters &counters = feedback_.counters();
    if (entry.status.kind != EntryKind::File)
        return false;
    int error = 0;
    const SharedFolder folder = item.previous.Open(turn.relative, error);
    if (!folder)
        return false;
    const auto copy = platform::StatAt(folder->fd(), entry.name);
    if (!copy || copy->kind != EntryKind::File || copy->size != entry.status.size ||
        copy->mtime.tv_sec != entry.status.mtime.tv_sec ||
        copy->mtime.tv_nsec != entry.status.mtime.tv_nsec ||
        platform::CopyMetadataMayDiffer(entry.status, *copy))
        return false;
    if (counters.stoprequested)
        return true; // after Stop nothing is linked, nor copied instead
    const QString source = turn.sourcePath + entry.name;
    if (writes_) {
        if (!turn.destination)
            return false;
        // Another file system, one without hard links, or a copy with the most links it can have: the
        // file is copied as it would be without an earlier copy.
        const platform::FileIdentity identity{copy->device, copy->inode};
        if (platform::LinkCopyAt(folder->fd(), entry.name, identity, turn.destination->fd(), entry.name) != 0)
            return false;
        writtenFileSystems_.Note(turn.destination->fd(), turn.destinationPath);
        feedback_.log().logCopied(source);
        if (HardLinkedCopies::HasOtherNames(entry.status))
            hardLinks_.Remember(
                entry.status,
                HardLinkedCopies::Copy{DestinationTree::Main, turn.relative, entry.name, identity}, true);
    }
    ++counters.filescopied;
    if (plan_)
        plan_->Add(PlannedKind::LinkedFile, StripBackslash(turn.sourcePath), entry.name, entry.status.size);
    return true;
}

void FolderEngine::SetPlan(PlannedActions *plan, bool writes)
{
    plan_ = plan;
    writes_ = writes;
    deletion_.SetPlan(plan, writes);
}

} // namespace tessel::engine
