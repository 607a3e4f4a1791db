#include "common/clock.h"
#include "common/paths.h"
#include "common/system_error.h"
#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "platform/file_metadata.h"
#include "platform/file_operations.h"
#include "platform/temporary_entries.h"
#include "platform/wildcard.h"

#include <QHash>

#include <cerrno>
#include <map>
#include <sys/stat.h>

// One folder's turn in the walk: both folders opened, the source listed, the destination mirrored,
// compared and copied into, and the subfolders queued.
namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;

// A folder that has become a link since it was listed is no longer a folder to be walked.
int FolderError(int error)
{
    return error == ELOOP ? ENOTDIR : error;
}

platform::FileIdentity IdentityOfEntry(const platform::FileStatus &status)
{
    return platform::FileIdentity{status.device, status.inode};
}

bool IsOlderThanLatestOnlyWindow(const timespec &mtime)
{
    // Both sides in local wall-clock seconds, the file's to the two seconds its packed age resolves.
    const QDateTime now = CurrentDateTime();
    const qint64 nowLocal = now.toSecsSinceEpoch() + now.offsetFromUtc();
    qint64 fileLocal = platform::LocalSecondsSinceEpoch(mtime);
    fileLocal -= ((fileLocal % 2) + 2) % 2;
    return fileLocal < nowLocal - 24 * 60 * 60;
}

} // namespace

void FolderEngine::MyCompareAndCopyFilesInFolder(ItemWalk &item, const QueuedFolder &queued,
                                                 std::optional<FolderListings> listings)
{
    truncounters &counters = feedback_.counters();
    const ItemSettings &settings = item.settings;
    FolderTurn turn;
    turn.relative = queued.relative;
    turn.sourcePath = item.SourceFolderPath(queued.relative);
    turn.destinationPath = item.DestinationFolderPath(DestinationTree::Main, queued.relative);
    turn.sharedDestination = queued.sharedDestination;
    const bool propagate = settings.propagate && !counters.latestonly;

    if (!OpenSourceFolder(item, turn) || !EnsureDestinationFolder(item, turn))
        return;
    // A preview's folder that a run would make has no identity yet: it is nothing that exists.
    if (turn.destination) {
        platform::FileIdentity destination;
        platform::IdentityOf(turn.destination->fd(), destination);
        // Where the destination holds the source, a destination folder may be the source itself: copying
        // into it would copy the copies again.
        if (destination == item.sourceRootIdentity ||
            destination == platform::FileIdentity{turn.sourceStatus.device, turn.sourceStatus.inode}) {
            ++counters.foldersfailed;
            feedback_.AddFailedFolder(QStringLiteral("Folder: ") + turn.destinationPath +
                                      QStringLiteral("    - [the destination is the source folder itself]"));
            if (plan_)
                plan_->Add(PlannedKind::Unreadable, turn.destinationPath, QString(), 0,
                           QStringLiteral("the destination is the source folder itself"));
            return;
        }
        if (queued.caseSibling && !item.caseSiblingDestinations.insert(destination).second)
            turn.sharedDestination = true;
    }

    // One listing serves the deletion phase, the file loop and the subfolder scan: the one made ahead when
    // the folder has not changed since, else one made now. A folder that cannot be listed completely is
    // a failure, never an empty folder: nothing is deleted or copied for it.
    if (auto ahead = listings && lookAhead_ ? lookAhead_->StillCurrent(listings->source, turn.source->fd())
                                            : std::nullopt) {
        turn.entries = std::move(*ahead);
        turn.sourceListedAhead = true;
    } else if (const int error = platform::ListDirectory(turn.source->fd(), turn.sourcePath,
                                                         platform::ListDetail::FullStatus, turn.entries)) {
        ++counters.foldersfailed;
        counters.failedentries.append(QStringLiteral("Folder: ") + FolderText(turn.sourcePath) +
                                      QStringLiteral("    - [") + SystemErrorText(error) + QLatin1Char(']'));
        if (plan_)
            plan_->Add(PlannedKind::Unreadable, FolderText(turn.sourcePath), QString(), 0,
                       SystemErrorText(error));
        return;
    }
    ReadDestination(item, turn, listings);
    if (item.carryFolderTimes && !turn.destinationMade && writes_)
        RefreshFolderMetadata(turn);

    if (!turn.stopped && propagate && !settings.keepprev && !turn.sharedDestination)
        deletion_.Run(turn, settings.recurse, true, turn.relative.isEmpty());

    for (const DirectoryEntry &entry : turn.entries) {
        if (turn.stopped)
            break;
        if (entry.status.kind == EntryKind::Folder)
            continue;
        if (!settings.everyName() && !platform::MatchesWildcard(entry.name, settings.pattern))
            continue;
        // Reading a FIFO would block the run for good, and a device has no content to back up; an
        // unfinished copy of another run is no file of the user's.
        if (entry.status.kind == EntryKind::Other || platform::IsTemporaryName(entry.name)) {
            if (feedback_.log().verboselogging())
                feedback_.log().writelog(QStringLiteral("Passed over ") + turn.sourcePath + entry.name +
                                         (entry.status.kind == EntryKind::Other
                                              ? QStringLiteral("    - [not a regular file]")
                                              : QStringLiteral("    - [an unfinished copy]")));
            continue;
        }
        if (counters.latestonly && IsOlderThanLatestOnlyWindow(entry.status.mtime))
            continue;

        CopyMatchingFile(item, turn, entry);

        ++counters.filesprocessed;
        if (counters.filesprocessed % kFilesLabelEvery == 0)
            feedback_.view().updatenumfileslabel(counters.filesprocessed);
        feedback_.SetProgress(0);
        feedback_.ClearFileLabel();
        feedback_.checkstop(turn.stopped);
        // A copy that failed for lack of space ends this folder's files; its subfolders still get a turn.
        if (counters.lowdiskfile)
            break;
    }

    size_t queuedHere = 0;
    if (!turn.stopped && settings.recurse)
        queuedHere = QueueSubfolders(item, turn, queued);
    const FolderTimes times{turn.relative, turn.sourceStatus.atime, turn.sourceStatus.mtime};
    if (queuedHere > 0)
        folderqueue_.back().completesParent = times;
    else if (!turn.stopped && !counters.stoprequested && item.carryFolderTimes)
        SetFolderTimes(item, DestinationTree::Main, times);
}

bool FolderEngine::OpenSourceFolder(ItemWalk &item, FolderTurn &turn)
{
    truncounters &counters = feedback_.counters();
    int error = 0;
    turn.source = item.source.Open(turn.relative, error);
    std::optional<platform::FileStatus> status;
    if (turn.source)
        status = platform::StatOfDescriptor(turn.source->fd(), &error);
    if (!status) {
        ++counters.foldersfailed;
        counters.failedentries.append(QStringLiteral("Folder: ") + FolderText(turn.sourcePath) +
                                      QStringLiteral("    - [") + SystemErrorText(FolderError(error)) +
                                      QLatin1Char(']'));
        if (plan_)
            plan_->Add(PlannedKind::Unreadable, FolderText(turn.sourcePath), QString(), 0,
                       SystemErrorText(FolderError(error)));
        return false;
    }
    turn.sourceStatus = *status;
    return true;
}

bool FolderEngine::EnsureDestinationFolder(ItemWalk &item, FolderTurn &turn)
{
    if (turn.relative.isEmpty()) {
        turn.destination = item.destination.root();
        turn.destinationMade = item.destinationRootMade;
        return true;
    }
    int error = 0;
    const QString parentRelative = ParentFolder(turn.relative);
    if (!writes_) {
        // A preview opens what is there; what a run would make (or put in place of a link, or of a file
        // a mirror deletes first) holds nothing yet.
        const SharedFolder parent = item.destination.Open(parentRelative, error);
        platform::FolderHandle folder;
        if (parent)
            error = platform::OpenFolderBelow(parent->fd(), LastName(turn.relative), folder);
        if (error == 0) {
            turn.destination = item.destination.Remember(turn.relative, std::move(folder));
            return true;
        }
        const bool mirrored =
            item.settings.propagate && !item.settings.keepprev && !feedback_.counters().latestonly;
        const bool mirrorReplacesFile = error == ENOTDIR && mirrored && !turn.sharedDestination;
        if (!parent || error == ENOENT || error == ELOOP || mirrorReplacesFile) {
            turn.destinationMade = true;
            return true;
        }
    } else if (const SharedFolder parent = item.destination.Open(parentRelative, error)) {
        platform::FolderHandle folder;
        bool made = false;
        error = platform::OpenOrMakeFolderBelow(parent->fd(), LastName(turn.relative), turn.source->fd(),
                                                folder, made);
        if (error == 0) {
            // A made or replaced folder holds nothing yet: whatever was listed of its name ahead is dropped.
            if (made)
                writtenFileSystems_.Note(folder.fd(), turn.destinationPath);
            turn.destination = item.destination.Remember(turn.relative, std::move(folder));
            turn.destinationMade = made;
            return true;
        }
    }
    ++feedback_.counters().foldersfailed;
    feedback_.AddFailedFolder(QStringLiteral("Folder: ") + turn.destinationPath);
    if (plan_)
        plan_->Add(PlannedKind::Unreadable, turn.destinationPath, QString(), 0,
                   SystemErrorText(error ? error : EBADF));
    return false;
}

void FolderEngine::ReadDestination(const ItemWalk &item, FolderTurn &turn,
                                   std::optional<FolderListings> &listings)
{
    auto ahead = listings && lookAhead_ && turn.destination
                     ? lookAhead_->StillCurrent(listings->destination, turn.destination->fd())
                     : std::nullopt;
    // A folder made (or put in place of a link) at this turn holds nothing, whatever was listed ahead.
    if (turn.destinationMade || !turn.destination) {
        turn.SetDestinationEntries({});
        return;
    }
    if (ahead) {
        turn.SetDestinationEntries(std::move(*ahead));
        turn.destinationListedAhead = true;
        RemoveLeftovers(turn, *turn.destinationEntries);
        return;
    }
    const ItemSettings &settings = item.settings;
    const bool statuses = settings.copytype != 0 || settings.propagate;
    std::vector<DirectoryEntry> entries;
    const int error = platform::ListDirectory(
        turn.destination->fd(), turn.destinationPath,
        statuses ? platform::ListDetail::FullStatus : platform::ListDetail::KindOnly, entries);
    RemoveLeftovers(turn, entries);
    // A destination that could not be listed is asked file by file; a plain copy needs only the names.
    if (error == 0 && statuses)
        turn.SetDestinationEntries(std::move(entries));
}

void FolderEngine::RemoveLeftovers(FolderTurn &turn, const std::vector<DirectoryEntry> &entries)
{
    if (!writes_)
        return;
    // What a killed run left behind in this folder goes for good; a copy another program is still
    // making (its lock held) stays, and is never mirrored away either.
    for (const DirectoryEntry &entry : entries) {
        if (!platform::IsTemporaryName(entry.name))
            continue;
        if (platform::RemoveIfLeftover(turn.destination->fd(), entry.name) !=
            platform::LeftoverOutcome::Removed)
            continue;
        writtenFileSystems_.Note(turn.destination->fd(), turn.destinationPath);
        if (feedback_.log().verboselogging())
            feedback_.log().writelog(QStringLiteral("Removed unfinished copy ") +
                                     JoinPath(turn.destinationPath, entry.name));
    }
}

void FolderEngine::RefreshFolderMetadata(FolderTurn &turn)
{
    // An existing folder copy gets what changed of its source folder's mode, owner, attributes and ACLs.
    struct stat source, copy;
    if (::fstat(turn.source->fd(), &source) != 0 || ::fstat(turn.destination->fd(), &copy) != 0)
        return;
    bool changed = false;
    const int error = platform::RefreshMetadata(turn.source->fd(), turn.destination->fd(), source,
                                                platform::AttributesMayHaveChanged(source, copy), changed);
    if (changed)
        writtenFileSystems_.Note(turn.destination->fd(), turn.destinationPath);
    if (error != 0) {
        ++feedback_.counters().foldersfailed;
        feedback_.AddFailedFolder(QStringLiteral("Folder: ") + turn.destinationPath +
                                  QStringLiteral("    - [") + SystemErrorText(error) + QLatin1Char(']'));
    }
}

size_t FolderEngine::QueueSubfolders(ItemWalk &item, FolderTurn &turn, const QueuedFolder &queued)
{
    // The scan runs to its end even after a stop; the walk itself ends after this folder.
    const truncounters &counters = feedback_.counters();
    const size_t firstQueued = folderqueue_.size();
    for (const DirectoryEntry &entry : turn.entries) {
        if (entry.status.kind != EntryKind::Folder)
            continue;
        // The destination inside its own source: the copy never contains itself.
        if (item.leftOutOfSource.count(IdentityOfEntry(entry.status))) {
            LogOnce(item, QStringLiteral("Left out of the copy: ") + turn.sourcePath + entry.name +
                              QStringLiteral(" (the destination lies inside the source)"));
            continue;
        }
        if (platform::IsTemporaryName(entry.name))
            continue;
        if (counters.latestonly && !queued.changedroot && IsOlderThanLatestOnlyWindow(entry.status.mtime))
            continue;
        QueuedFolder child;
        child.relative = JoinRelative(turn.relative, entry.name);
        child.changedroot = counters.latestonly;
        child.sharedDestination = turn.sharedDestination;
        folderqueue_.push_back(std::move(child));
        feedback_.checkstop(turn.stopped);
    }
    MarkSharedDestinations(turn, firstQueued);
    return folderqueue_.size() - firstQueued;
}

void FolderEngine::MarkSharedDestinations(FolderTurn &turn, size_t firstQueued)
{
    // Source folders whose names differ only in letter case: on a destination that ignores case both are
    // one folder, whose contents neither of them alone may mirror away.
    if (!turn.destination)
        return;
    QHash<QString, std::vector<size_t>> byFolded;
    for (size_t i = firstQueued; i < folderqueue_.size(); ++i)
        byFolded[LastName(folderqueue_[i].relative).toCaseFolded()].push_back(i);
    for (const std::vector<size_t> &siblings : std::as_const(byFolded)) {
        if (siblings.size() < 2)
            continue;
        std::map<platform::FileIdentity, int> named;
        for (const size_t i : siblings) {
            folderqueue_[i].caseSibling = true;
            const auto status = platform::StatAt(turn.destination->fd(), LastName(folderqueue_[i].relative));
            if (status && status->kind == EntryKind::Folder)
                ++named[IdentityOfEntry(*status)];
        }
        for (const size_t i : siblings) {
            const auto status = platform::StatAt(turn.destination->fd(), LastName(folderqueue_[i].relative));
            if (status && named[IdentityOfEntry(*status)] > 1)
                folderqueue_[i].sharedDestination = true;
        }
    }
}

} // namespace tessel::engine
