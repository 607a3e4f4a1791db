#include "common/paths.h"
#include "common/system_error.h"
#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "platform/file_metadata.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"

#include <cerrno>

// Each file of a folder's turn: compared with its destination copy, then copied, linked to an earlier copy
// of the same file, or kept, with what changed of its metadata alone carried over.
namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;
using platform::FileStatus;

} // namespace

void FolderEngine::CopyMatchingFile(ItemWalk &item, FolderTurn &turn, const DirectoryEntry &listed)
{
    const ItemSettings &settings = item.settings;
    DirectoryEntry entry = listed;
    if (turn.sourceListedAhead && entry.status.links > 1)
        if (const auto now = platform::StatAt(turn.source->fd(), entry.name))
            entry.status = *now;
    std::optional<FileStatus> existing;
    if (!shouldcopy(turn, entry, settings.copytype, existing)) {
        KeepUpToDateCopy(item, turn, entry, existing);
        return;
    }
    // A plain copy looks at the destination only for the plan: a new file or a changed one.
    if (plan_ && settings.copytype == 0)
        existing = turn.DestinationStatus(entry.name);
    if (existing && existing->kind == EntryKind::Folder && turn.replaced.contains(entry.name))
        existing.reset(); // the mirror has put it out of the way
    if (item.previous.hasRoot() && LinkUnchangedFile(item, turn, entry))
        return;
    const CopyPlace here{
        turn.source->fd(),    turn.sourcePath,       turn.destination ? turn.destination->fd() : -1,
        turn.destinationPath, DestinationTree::Main, turn.relative};
    if (settings.keepprev && settings.copytype != 0) {
        // A newer version of a file the plain tree holds goes into the stamped tree beside it.
        const bool newerThanCopy = existing && existing->kind != EntryKind::Folder &&
                                   platform::PackedLocalDateTime(entry.status.mtime) >
                                       platform::PackedLocalDateTime(existing->mtime);
        if (newerThanCopy && !writes_) {
            CopyOrLink(item, here, entry, existing);
            return;
        }
        if (newerThanCopy) {
            int error = 0;
            const SharedFolder stamped = OpenStampedFolder(item, turn.relative, error);
            if (!stamped) {
                ++feedback_.counters().foldersfailed;
                const QString folder = item.DestinationFolderPath(DestinationTree::Stamped, turn.relative);
                feedback_.AddFailedFolder(QStringLiteral("Folder: ") + folder);
                if (plan_)
                    plan_->Add(PlannedKind::Unreadable, folder, QString(), 0, SystemErrorText(error));
                return;
            }
            CopyOrLink(item,
                       CopyPlace{turn.source->fd(), turn.sourcePath, stamped->fd(),
                                 item.DestinationFolderPath(DestinationTree::Stamped, turn.relative),
                                 DestinationTree::Stamped, turn.relative},
                       entry, existing);
            return;
        }
    }
    CopyOrLink(item, here, entry, existing);
}

void FolderEngine::PlanCopy(const CopyPlace &place, const DirectoryEntry &entry,
                            const std::optional<FileStatus> &before)
{
    if (!plan_)
        return;
    const bool changed = before && before->kind != EntryKind::Folder;
    plan_->Add(changed ? PlannedKind::ChangedFile : PlannedKind::NewFile, StripBackslash(place.sourcePath),
               entry.name, entry.status.size);
}

bool FolderEngine::PreviewCopy(const CopyPlace &place, const DirectoryEntry &entry,
                               const std::optional<FileStatus> &before)
{
    // What the run would find: a folder in the way of the copy, or a source it cannot open.
    truncounters &counters = feedback_.counters();
    if (counters.stoprequested)
        return false; // nothing more is planned once Stop is pressed, as nothing more is copied
    int error = before && before->kind == EntryKind::Folder ? EISDIR : 0;
    if (error == 0 && entry.status.kind == EntryKind::File)
        error = platform::CanOpenForReadingAt(place.sourceFolder, entry.name);
    if (error != 0) {
        feedback_.CountFailedFile(place.sourcePath + entry.name, SystemErrorText(error));
        if (plan_)
            plan_->Add(PlannedKind::Unreadable, StripBackslash(place.sourcePath), entry.name, 0,
                       SystemErrorText(error));
        return false;
    }
    ++counters.filescopied;
    counters.bytescopied += entry.status.size;
    PlanCopy(place, entry, before);
    return true;
}

bool FolderEngine::shouldcopy(const FolderTurn &turn, const DirectoryEntry &source, quint8 copytype,
                              std::optional<FileStatus> &existing)
{
    feedback_.showcopying(QStringLiteral("Comparing"));
    feedback_.LetMessagesRun();
    if (copytype == 0)
        return true;
    // A link where a file belongs (or a file where a link does) is no copy of it, however new.
    const auto decide = [&] {
        return !existing || existing->kind != source.status.kind ||
               platform::PackedLocalDateTime(existing->mtime) <
                   platform::PackedLocalDateTime(source.status.mtime);
    };
    existing = turn.DestinationStatus(source.name);
    if (turn.destinationListedAhead && existing && existing->links > 1)
        existing = platform::StatAt(turn.destination->fd(), source.name);
    const bool copy = decide();
    feedback_.LetMessagesRun();
    return copy;
}

void FolderEngine::KeepUpToDateCopy(ItemWalk &item, FolderTurn &turn, const DirectoryEntry &entry,
                                    const std::optional<FileStatus> &existing)
{
    truncounters &counters = feedback_.counters();
    // A preview leaves an up-to-date copy as it is.
    if (!existing || entry.status.kind != EntryKind::File || !writes_) {
        ++counters.filesskipped;
        return;
    }
    const platform::FileIdentity copy{existing->device, existing->inode};
    if (HardLinkedCopies::HasOtherNames(entry.status)) {
        // Another name of this file was copied afresh earlier in this item: this name, the same version,
        // becomes a further name of that copy, as the source has it.
        const HardLinkedCopies::Copy *earlier = hardLinks_.EarlierCopy(entry.status);
        const bool sameVersion =
            existing->size == entry.status.size && platform::PackedLocalDateTime(existing->mtime) ==
                                                       platform::PackedLocalDateTime(entry.status.mtime);
        if (earlier && earlier->identity != copy && sameVersion && !counters.stoprequested &&
            hardLinks_.LinkToEarlierCopy(entry.status, item, turn.destination->fd(), entry.name) == 0) {
            writtenFileSystems_.Note(turn.destination->fd(), turn.destinationPath);
            ++counters.filesskipped;
            return;
        }
        hardLinks_.Remember(entry.status,
                            HardLinkedCopies::Copy{DestinationTree::Main, turn.relative, entry.name, copy},
                            false);
    }
    // The data is as new as the source's, but its mode, owner, attributes or ACLs may have changed alone:
    // making a file private in the source must reach the backup.
    if (platform::CopyMetadataMayDiffer(entry.status, *existing)) {
        bool changed = false;
        const int error = platform::RefreshCopyMetadataAt(turn.source->fd(), entry.name,
                                                          turn.destination->fd(), entry.name, changed);
        // A source gone since it was listed leaves its copy as up to date as it was.
        if (error != 0 && error != ENOENT) {
            feedback_.CountFailedFile(turn.sourcePath + entry.name, SystemErrorText(error));
            return;
        }
        if (changed)
            writtenFileSystems_.Note(turn.destination->fd(), turn.destinationPath);
    }
    ++counters.filesskipped;
}

void FolderEngine::CopyOrLink(ItemWalk &item, const CopyPlace &place, const DirectoryEntry &entry,
                              const std::optional<FileStatus> &before)
{
    truncounters &counters = feedback_.counters();
    if (!writes_) {
        PreviewCopy(place, entry, before);
        return;
    }
    const auto copyOne = [&] {
        const platform::CopyResult result =
            CopyOne(place, entry.name, entry.name, entry.status.size, entry.status.kind);
        if (counters.stoprequested)
            return result; // counted neither way, as the run's counters do
        if (result.status == platform::CopyStatus::Copied)
            PlanCopy(place, entry, before);
        else if (plan_ && result.status == platform::CopyStatus::Failed)
            plan_->Add(PlannedKind::Unreadable, StripBackslash(place.sourcePath), entry.name, 0,
                       SystemErrorText(result.error));
        return result;
    };
    if (!HardLinkedCopies::HasOtherNames(entry.status)) {
        copyOne();
        return;
    }
    if (counters.stoprequested)
        return; // Stop was pressed while this file was compared: no link is made after it
    // Another file system or one without links (EXDEV, EPERM, EMLINK), or an earlier copy that is no
    // longer there as made (ESTALE): this name gets a copy of its own.
    if (hardLinks_.LinkToEarlierCopy(entry.status, item, place.destinationFolder, entry.name) == 0) {
        writtenFileSystems_.Note(place.destinationFolder, place.destinationPath);
        if (!counters.stoprequested) {
            ++counters.filescopied;
            feedback_.log().logCopied(place.sourcePath + entry.name);
            PlanCopy(place, entry, before);
        }
        return;
    }
    const platform::CopyResult result = copyOne();
    if (result.status == platform::CopyStatus::Copied)
        hardLinks_.Remember(
            entry.status, HardLinkedCopies::Copy{place.tree, place.relative, entry.name, result.copy}, true);
}

SharedFolder FolderEngine::OpenStampedFolder(ItemWalk &item, const QString &relative, int &error)
{
    error = 0;
    if (!item.stamped.hasRoot()) {
        // Beside the destination root, in the folder the user typed (or beside that, for a source ending
        // in "/"): that folder is followed as typed.
        const QString root = StripBackslash(item.stampedRoot);
        // A destination typed as a bare relative name is beside it in the current folder, as the
        // destination itself is.
        const QString parentPath = ParentFolder(root);
        platform::FolderHandle parent, made;
        error = platform::OpenFolderAsTyped(parentPath.isEmpty() ? QStringLiteral(".") : parentPath, parent);
        bool wasMade = false;
        if (error == 0)
            error = platform::OpenOrMakeFolderBelow(parent.fd(), LastName(root), item.source.root()->fd(),
                                                    made, wasMade);
        if (error)
            return nullptr;
        platform::FileIdentity identity;
        if (platform::IdentityOf(made.fd(), identity))
            item.leftOutOfSource.insert(identity);
        if (wasMade) {
            writtenFileSystems_.Note(made.fd(), root);
            if (const auto times = platform::StatOfDescriptor(item.source.root()->fd()))
                item.stampedFoldersMade.push_back(FolderTimes{QString(), times->atime, times->mtime});
        }
        item.stamped.Reset(std::move(made));
    }
    if (SharedFolder known = item.stamped.Open(relative, error))
        return known;
    if (error != ENOENT)
        return nullptr;
    // The levels that are missing, each made like its source folder.
    const QStringList names = relative.split(QLatin1Char('/'));
    QString level;
    SharedFolder folder = item.stamped.root();
    for (const QString &name : names) {
        level = JoinRelative(level, name);
        if (SharedFolder known = item.stamped.Open(level, error)) {
            folder = known;
            continue;
        }
        int sourceError = 0;
        const SharedFolder source = item.source.Open(level, sourceError);
        platform::FolderHandle made;
        bool wasMade = false;
        error =
            platform::OpenOrMakeFolderBelow(folder->fd(), name, source ? source->fd() : -1, made, wasMade);
        if (error)
            return nullptr;
        if (wasMade) {
            writtenFileSystems_.Note(made.fd(), item.DestinationFolderPath(DestinationTree::Stamped, level));
            if (const auto times = source ? platform::StatOfDescriptor(source->fd()) : std::nullopt)
                item.stampedFoldersMade.push_back(FolderTimes{level, times->atime, times->mtime});
        }
        folder = item.stamped.Remember(level, std::move(made));
    }
    return folder;
}

} // namespace tessel::engine
