/*
 * Performs a mirror's deletions for one item. For each folder of the walk, Run compares the
 * destination's listing with the source: an entry whose source name is now of the other kind is
 * deleted at once, while files and folders missing from the source are queued in pending_ and
 * counted for the deletion guard. After the walk, Finish weighs the guard, asks when a callback is
 * set, checks each queued name in the source once more and deletes. Calls go StartItem, Run per
 * folder, Finish, EndItem. When writes_ is off nothing is removed and plan_, if set, records what
 * would be.
 */
#include "engine/deletion_phase.h"

#include "common/paths.h"
#include "common/system_error.h"
#include "config/program_state.h"
#include "engine/case_variants.h"
#include "log/backup_log.h"
#include "platform/file_operations.h"
#include "platform/temporary_entries.h"

#include <QSet>

#include <utility>

#include <cerrno>
#include <vector>

namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;

} // namespace

DeletionPhase::DeletionPhase(RunFeedback &feedback, platform::WrittenFileSystems &written)
    : feedback_(feedback)
    , written_(written)
{}

DeletionPhase::~DeletionPhase() = default;

void DeletionPhase::StartItem(const std::set<platform::FileIdentity> *neverDeleted)
{
    // A fresh trash per item; MayDeleteFolder and DeleteEntry use it, so Run and Finish must
    // follow StartItem.
    trash_ = std::make_unique<platform::Trash>();
    // May be null; the set must outlive the item, as it is held until EndItem.
    neverDeleted_ = neverDeleted;
    pending_.clear();
    toTrash_ = 0;
    inBackup_ = 0;
}

void DeletionPhase::EndItem()
{
    trash_.reset();
    neverDeleted_ = nullptr;
    pending_.clear();
}

DeletionPhase::InSource DeletionPhase::SourceHolds(int sourceFolder, const QString &name)
{
    // Asked of the source folder now, not of its listing: a name that is back in the meantime stays.
    int error = 0;
    const auto status = platform::StatAt(sourceFolder, name, &error);
    // Only ENOENT proves absence; any other failure gives Unknown, which every caller treats as
    // present, so nothing is deleted on it.
    if (!status)
        return error == ENOENT ? InSource::Absent : InSource::Unknown;
    return status->kind == EntryKind::Folder ? InSource::Folder : InSource::NotFolder;
}

void DeletionPhase::Run(FolderTurn &turn, bool recurse, bool recycle, bool isSourceRoot)
{
    truncounters &counters = feedback_.counters();
    if (!turn.destination)
        return; // a preview's folder that a run would make: it holds nothing
    // The turn's own listing is reused when it carries one; otherwise the folder is listed here.
    std::vector<DirectoryEntry> listed;
    if (!turn.destinationEntries)
        platform::ListDirectory(turn.destination->fd(), turn.destinationPath,
                                platform::ListDetail::FullStatus, listed);
    const std::vector<DirectoryEntry> &destination =
        turn.destinationEntries ? *turn.destinationEntries : listed;
    const int folder = turn.destination->fd();

    // A detached drive leaves its mount folder behind, empty: mirroring that would empty the backup.
    if (isSourceRoot && turn.entries.empty() && !destination.empty()) {
        // Counted as a failed folder and put in the report, and the whole folder turn ends without
        // deleting anything.
        ++counters.foldersfailed;
        counters.failedentries.append(
            QStringLiteral("Folder: ") + StripBackslash(turn.sourcePath) +
            QStringLiteral("    - [the source folder is empty; nothing was deleted]"));
        return;
    }

    // Source files by name: a destination file with an equal name stays without a disk lookup.
    QSet<QString> sourceNames;
    sourceNames.reserve(qsizetype(turn.entries.size()));
    for (const DirectoryEntry &entry : turn.entries) {
        if (entry.status.kind == EntryKind::Folder)
            continue;
        sourceNames.insert(entry.name);
        feedback_.checkstop(turn.stopped);
        if (turn.stopped)
            break;
    }

    // A temporary copy is never mirrored away: another program may be writing it.
    std::vector<const DirectoryEntry *> destinationFiles;
    if (!turn.stopped) {
        for (const DirectoryEntry &entry : destination) {
            if (entry.status.kind == EntryKind::Folder || platform::IsTemporaryName(entry.name))
                continue;
            destinationFiles.push_back(&entry);
            // Keeps the window responsive while long listings are filtered.
            feedback_.LetMessagesRun();
            feedback_.checkstop(turn.stopped);
            if (turn.stopped)
                break;
        }
    }
    // Every non-temporary destination file counts, deleted or not, summed over all folders of the
    // item: this is the guard's denominator.
    inBackup_ += destinationFiles.size();

    if (!turn.stopped) {
        CaseVariants caseVariants(turn.entries, destination, false);
        for (size_t index = 0; index < destinationFiles.size(); ++index) {
            const DirectoryEntry &entry = *destinationFiles[index];
            if (counters.stoprequested) {
                feedback_.checkstop(turn.stopped); // nothing is deleted once Stop is pressed
                break;
            }
            // Only names missing from the source's listing cost a stat of the source.
            const InSource inSource = sourceNames.contains(entry.name)
                                          ? InSource::NotFolder
                                          : SourceHolds(turn.source->fd(), entry.name);
            // A file absent from the source, or whose source name is now a folder, goes, unless
            // Respell finds it is the copy of a differently spelled source file (renaming only
            // when writes_ is on).
            if ((inSource == InSource::Absent || inSource == InSource::Folder) &&
                !caseVariants.Respell(folder, entry.name, writes_)) {
                // Replaced by a folder: deleted at once, outside the guard, with its name noted in
                // turn.replaced.
                if (inSource == InSource::Folder) {
                    turn.replaced.insert(entry.name);
                    Delete(folder, turn.destinationPath, entry, recycle);
                } else {
                    // An absent file is only queued and counted; Finish decides whether it goes.
                    pending_.push_back(
                        Pending{turn.relative, entry.name, entry.status.kind, entry.status.size, recycle});
                    ++toTrash_;
                    // A preview records it here, since Finish deletes nothing without writes_.
                    if (plan_ && !writes_)
                        plan_->Add(PlannedKind::TrashedFile, turn.destinationPath, entry.name,
                                   entry.status.size);
                }
            } else if (index % 10 == 0) {
                feedback_.LetMessagesRun();
            }
            // Every 100 entries the label alternates: index 100 gives "." and 200 gives "...".
            if (index % 100 == 0) {
                feedback_.showcopying(QStringLiteral("Comparing"));
                feedback_.LetMessagesRun();
                feedback_.checkstop(turn.stopped);
                if (turn.stopped)
                    break;
                feedback_.SetFileLabelText((index / 100) % 2 ? QStringLiteral(".") : QStringLiteral("..."));
                feedback_.LetMessagesRun();
            }
        }
    }

    // Folders are handled only when the walk recurses and nothing stopped it.
    if (turn.stopped || !recurse)
        return;
    QSet<QString> sourceFolders;
    for (const DirectoryEntry &entry : turn.entries) {
        if (entry.status.kind != EntryKind::Folder)
            continue;
        sourceFolders.insert(entry.name);
        feedback_.checkstop(turn.stopped);
    }
    std::vector<const DirectoryEntry *> destinationFolders;
    for (const DirectoryEntry &entry : destination) {
        if (entry.status.kind != EntryKind::Folder || platform::IsTemporaryName(entry.name))
            continue;
        destinationFolders.push_back(&entry);
        feedback_.checkstop(turn.stopped);
    }
    if (turn.stopped)
        return;
    CaseVariants caseVariants(turn.entries, destination, true);
    for (const DirectoryEntry *entry : destinationFolders) {
        if (sourceFolders.contains(entry->name))
            continue;
        const InSource inSource = SourceHolds(turn.source->fd(), entry->name);
        // Anything but Absent or NotFolder stays, as does a case variant of a source folder.
        if ((inSource != InSource::Absent && inSource != InSource::NotFolder) ||
            caseVariants.Respell(folder, entry->name, writes_))
            continue;
        const QString path = JoinPath(turn.destinationPath, entry->name);
        // A file now stands where the folder was: the folder goes at once, outside the guard.
        if (inSource == InSource::NotFolder) {
            turn.replaced.insert(entry->name);
            Delete(folder, turn.destinationPath, *entry, recycle);
            continue;
        }
        // Its files are counted for the guard now; the folder goes with the rest, if the guard lets it.
        const std::optional<quint64> files = FilesBelow(folder, entry->name, path, plan_ && !writes_);
        // Empty when the folder cannot be opened or may not be deleted; it is then neither counted
        // nor queued.
        if (!files)
            continue;
        inBackup_ += *files;
        toTrash_ += *files;
        // A folder is queued whole, with size 0; its files were counted just above.
        pending_.push_back(Pending{turn.relative, entry->name, EntryKind::Folder, 0, recycle});
    }
}

void DeletionPhase::Delete(int folder, const QString &folderPath, const DirectoryEntry &entry, bool recycle)
{
    const QString path = JoinPath(folderPath, entry.name);
    // A folder is deleted through MyDeleteDirectory in a run, or walked with FilesBelow to record
    // its contents in a preview.
    if (entry.status.kind == EntryKind::Folder) {
        if (writes_)
            MyDeleteDirectory(folder, entry.name, path, recycle);
        else
            FilesBelow(folder, entry.name, path, plan_ != nullptr);
        return;
    }
    if (!writes_) {
        if (plan_)
            plan_->Add(PlannedKind::TrashedFile, folderPath, entry.name, entry.status.size);
        return;
    }
    // inFolder false picks the plain deletion line in the log when the retry succeeds.
    DeleteWithRetry(folder, entry.name, path, entry.status.kind, entry.status.size, recycle, false);
    feedback_.showcopying(QStringLiteral("Deleting: "));
    feedback_.ShowFileLabel(path);
    feedback_.LetMessagesRun();
}

std::optional<quint64> DeletionPhase::FilesBelow(int parent, const QString &name, const QString &path,
                                                 bool record)
{
    platform::FolderHandle folder;
    // Counts the files below a folder, recursively: a folder holding two files, a temporary copy
    // and a subfolder with three files gives 5. A subfolder that cannot be opened counts 0.
    if (platform::OpenFolderBelow(parent, name, folder) != 0 || !MayDeleteFolder(parent, name, folder.fd()))
        return std::nullopt;
    // The folder is recorded before its contents.
    if (record)
        plan_->Add(PlannedKind::RemovedFolder, ParentFolder(path), name, 0);
    std::vector<DirectoryEntry> entries;
    platform::ListDirectory(folder.fd(), path, platform::ListDetail::FullStatus, entries);
    quint64 files = 0;
    for (const DirectoryEntry &entry : entries) {
        // Unfinished copies go for good, not to the trash.
        if (platform::IsTemporaryName(entry.name))
            continue;
        if (entry.status.kind == EntryKind::Folder) {
            files += FilesBelow(folder.fd(), entry.name, JoinPath(path, entry.name), record).value_or(0);
            continue;
        }
        ++files;
        if (record)
            plan_->Add(PlannedKind::TrashedFile, path, entry.name, entry.status.size);
    }
    feedback_.LetMessagesRun();
    return files;
}

std::vector<QString> DeletionPhase::Finish(ItemWalk &item)
{
    truncounters &counters = feedback_.counters();
    // pending_ is emptied in the same step, so a second Finish finds nothing to delete.
    const std::vector<Pending> pending = std::exchange(pending_, {});
    // The guard weighs the whole item's totals, not one folder's.
    const bool held = DeletionGuardHolds(toTrash_, inBackup_, guardPercent_, kDeletionGuardLeastFiles);
    // The plan receives the counts and the verdict in a run and in a preview alike.
    if (plan_) {
        PlannedItem &planned = plan_->CurrentItem();
        planned.filesToTrash = toTrash_;
        planned.filesInBackup = inBackup_;
        planned.guardHeld = held;
    }
    std::vector<QString> touched;
    // Nothing is deleted in a preview, with nothing queued, or after Stop.
    if (!writes_ || pending.empty() || counters.stoprequested)
        return touched;
    // When held, deletion goes ahead only if a question callback exists and answers Delete;
    // without one every queued entry stays.
    if (held && (!guardQuestion_ || guardQuestion_(toTrash_, inBackup_) != DeletionGuardAnswer::Delete))
        return touched;
    for (const Pending &noted : pending) {
        if (counters.stoprequested)
            break;
        int error = 0;
        const SharedFolder destination = item.destination.Open(noted.relative, error);
        // The source is opened only when the destination opened.
        const SharedFolder source = destination ? item.source.Open(noted.relative, error) : nullptr;
        if (!source)
            continue; // a folder gone or swapped for a link since: nothing is deleted on old facts
        const bool folder = noted.kind == EntryKind::Folder;
        // Checked again now: a name back in the source since Run, or one that cannot be checked,
        // stays.
        const InSource now = SourceHolds(source->fd(), noted.name);
        if (now != InSource::Absent)
            continue;
        const QString folderPath = item.DestinationFolderPath(DestinationTree::Main, noted.relative);
        // Run queues a folder's entries together, so comparing with the last element lists each
        // folder once.
        if (touched.empty() || touched.back() != noted.relative)
            touched.push_back(noted.relative);
        if (folder) {
            MyDeleteDirectory(destination->fd(), noted.name, JoinPath(folderPath, noted.name), noted.recycle);
            item.destination.Forget(JoinRelative(noted.relative, noted.name));
        } else {
            // A minimal entry built from the queued facts, so the file goes through Delete like
            // any other.
            DirectoryEntry entry;
            entry.name = noted.name;
            entry.status.kind = noted.kind;
            entry.status.size = noted.size;
            Delete(destination->fd(), folderPath, entry, noted.recycle);
        }
    }
    return touched;
}

bool DeletionPhase::MayDeleteFolder(int parent, const QString &name, int folder)
{
    // Identity comes from the opened descriptor, so it is that of the folder actually opened, not
    // of whatever the name points to now.
    const auto status = platform::StatOfDescriptor(folder);
    if (!status)
        return false;
    // The source itself, or a folder that holds it, in a destination that holds the source.
    if (neverDeleted_ && neverDeleted_->count(platform::FileIdentity{status->device, status->inode}))
        return false;
    // The trash of a drive whose top is the destination: the desktop's, not part of the mirror.
    return !trash_->IsTrashFolder(parent, name, *status);
}

// First tries to remove the folder as empty; otherwise it deletes the contents and tries once
// more. Stop is checked between steps, so a half-emptied folder may remain.
bool DeletionPhase::MyDeleteDirectory(int parent, const QString &name, const QString &path, bool recycle)
{
    truncounters &counters = feedback_.counters();
    if (counters.stoprequested)
        return false;
    // Never through a link: a link in the destination may point at anything of the user's.
    platform::FolderHandle folder;
    if (platform::OpenFolderBelow(parent, name, folder) != 0 || !MayDeleteFolder(parent, name, folder.fd()))
        return false;
    // The parent folder is noted in written_ before anything is removed.
    written_.Note(parent, ParentFolder(path));
    feedback_.showcopying(QStringLiteral("Deleting: "));
    feedback_.ShowFileLabel(path);
    feedback_.LetMessagesRun();
    if (counters.stoprequested)
        return false;
    if (platform::RemoveEmptyFolderAt(parent, name) == 0) {
        ++counters.foldersdeleted;
        RecordDone(PlannedKind::RemovedFolder, path, 0);
        feedback_.log().logDeletedFolder(path);
        return true;
    }
    deletefoldercontents(folder.fd(), path, recycle);
    feedback_.ShowFileLabel(path);
    feedback_.LetMessagesRun();
    if (counters.stoprequested)
        return false;
    if (platform::RemoveEmptyFolderAt(parent, name) == 0) {
        ++counters.foldersdeleted;
        RecordDone(PlannedKind::RemovedFolder, path, 0);
        return true;
    }
    return false;
}

// Two passes: files first, then subfolders. Temporary names are removed with RemoveIfLeftover
// instead of trashed.
void DeletionPhase::deletefoldercontents(int folder, const QString &path, bool recycle)
{
    truncounters &counters = feedback_.counters();
    std::vector<DirectoryEntry> entries;
    platform::ListDirectory(folder, path, platform::ListDetail::FullStatus, entries);
    for (const DirectoryEntry &entry : entries) {
        if (counters.stoprequested)
            break;
        if (entry.status.kind == EntryKind::Folder)
            continue;
        if (platform::IsTemporaryName(entry.name)) {
            platform::RemoveIfLeftover(folder, entry.name);
            continue;
        }
        const QString full = JoinPath(path, entry.name);
        // Only files above kDisplayThreshold update the label.
        if (entry.status.size > kDisplayThreshold)
            feedback_.ShowFileLabel(full);
        feedback_.LetMessagesRun();
        if (counters.stoprequested)
            break;
        DeleteWithRetry(folder, entry.name, full, entry.status.kind, entry.status.size, recycle, true);
    }
    for (const DirectoryEntry &entry : entries) {
        if (counters.stoprequested)
            break;
        if (entry.status.kind != EntryKind::Folder)
            continue;
        if (platform::IsTemporaryName(entry.name)) {
            platform::RemoveIfLeftover(folder, entry.name);
            continue;
        }
        const QString sub = JoinPath(path, entry.name);
        // Made owner-writable first, so its contents can be removed.
        platform::MakeOwnerWritableAt(folder, entry.name);
        MyDeleteDirectory(folder, entry.name, sub, recycle);
        // When MyDeleteDirectory already removed the folder, this removal fails and nothing is
        // counted twice.
        if (!counters.stoprequested && platform::RemoveEmptyFolderAt(folder, entry.name) == 0) {
            ++counters.foldersdeleted;
            RecordDone(PlannedKind::RemovedFolder, sub, 0);
            feedback_.log().logDeletedFolder(sub);
        }
    }
}

void DeletionPhase::RecordDone(PlannedKind kind, const QString &path, quint64 size)
{
    // Only a real run records what was done; a preview records what would be done elsewhere.
    if (plan_ && writes_)
        plan_->Add(kind, ParentFolder(path), LastName(path), size);
}

// Deletes an entry and counts it; on a failure the entry is made owner-writable and tried once
// more, and only a second failure is counted as failed.
void DeletionPhase::DeleteWithRetry(int folder, const QString &name, const QString &path, EntryKind kind,
                                    quint64 size, bool recycle, bool inFolder)
{
    truncounters &counters = feedback_.counters();
    QString reason;
    if (DeleteEntry(folder, name, path, kind, recycle, &reason) == 0) {
        ++counters.filesdeleted;
        RecordDone(PlannedKind::TrashedFile, path, size);
        return;
    }
    platform::MakeOwnerWritableAt(folder, name);
    reason.clear();
    const int error = DeleteEntry(folder, name, path, kind, recycle, &reason);
    if (error != 0) {
        CountFailedDeletion(path, error, reason);
        return;
    }
    ++counters.filesdeleted;
    RecordDone(PlannedKind::TrashedFile, path, size);
    if (inFolder)
        feedback_.log().logDeletedInFolder(path);
    else
        feedback_.log().logDeleted(path);
}

int DeletionPhase::DeleteEntry(int folder, const QString &name, const QString &path, EntryKind kind,
                               bool recycle, QString *reason)
{
    // A link is removed as a link, never followed to what it points at.
    int result = 0;
    // Links, and every entry when recycle is off, are removed outright; other entries go to the
    // trash, which alone supplies a reason.
    if (kind == EntryKind::Link || !recycle) {
        result = platform::RemoveFileAt(folder, name);
    } else {
        const platform::TrashOutcome outcome = trash_->MoveToTrash(folder, name, ParentFolder(path));
        result = outcome.error;
        if (reason)
            *reason = outcome.reason;
    }
    // Only a successful deletion notes the parent folder in written_.
    if (result == 0)
        written_.Note(folder, ParentFolder(path));
    return result;
}

void DeletionPhase::CountFailedDeletion(const QString &path, int error, const QString &reason)
{
    truncounters &counters = feedback_.counters();
    // The trash's reason is preferred over the system's text for the error number.
    const QString errorText = reason.isEmpty() ? SystemErrorText(error) : reason;
    ++counters.filesfailed;
    // The report entry puts the path and the reason on separate lines, split by \r.
    counters.failedentries.append(QStringLiteral("File: ") + path + QLatin1Char('\r') +
                                  QStringLiteral("    - [not deleted: ") + errorText + QLatin1Char(']'));
    feedback_.log().logFailedToDelete(path, errorText);
}

} // namespace tessel::engine
