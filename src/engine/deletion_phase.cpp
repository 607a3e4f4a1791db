#include "engine/deletion_phase.h"

#include "common/paths.h"
#include "common/system_error.h"
#include "engine/case_variants.h"
#include "log/backup_log.h"
#include "platform/file_operations.h"
#include "platform/temporary_entries.h"

#include <QSet>

#include <cerrno>
#include <vector>

namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;

QString FolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

DeletionPhase::DeletionPhase(RunFeedback &feedback, platform::WrittenFileSystems &written)
    : feedback_(feedback)
    , written_(written)
{}

DeletionPhase::~DeletionPhase() = default;

void DeletionPhase::StartItem(const std::set<platform::FileIdentity> *neverDeleted)
{
    trash_ = std::make_unique<platform::Trash>();
    neverDeleted_ = neverDeleted;
}

void DeletionPhase::EndItem()
{
    trash_.reset();
    neverDeleted_ = nullptr;
}

bool DeletionPhase::AbsentFromSource(const FolderTurn &turn, const QString &name, bool folder) const
{
    // Asked of the source folder now, not of its listing: a name that is back in the meantime stays.
    int error = 0;
    const auto status = platform::StatAt(turn.source->fd(), name, &error);
    if (!status)
        return error == ENOENT;
    return (status->kind == EntryKind::Folder) != folder;
}

void DeletionPhase::Run(FolderTurn &turn, bool recurse, bool recycle, bool isSourceRoot)
{
    truncounters &counters = feedback_.counters();
    std::vector<DirectoryEntry> listed;
    if (!turn.destinationEntries)
        platform::ListDirectory(turn.destination->fd(), turn.destinationPath, platform::ListDetail::KindOnly,
                                listed);
    const std::vector<DirectoryEntry> &destination =
        turn.destinationEntries ? *turn.destinationEntries : listed;
    const int folder = turn.destination->fd();

    // A detached drive leaves its mount folder behind, empty: mirroring that would empty the backup.
    if (isSourceRoot && turn.entries.empty() && !destination.empty()) {
        ++counters.foldersfailed;
        counters.failedentries.append(
            QStringLiteral("Folder: ") + StripBackslash(turn.sourcePath) +
            QStringLiteral("    - [the source folder is empty; nothing was deleted]"));
        return;
    }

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
            feedback_.LetMessagesRun();
            feedback_.checkstop(turn.stopped);
            if (turn.stopped)
                break;
        }
    }

    if (!turn.stopped) {
        CaseVariants caseVariants(turn.entries, destination, false);
        for (size_t index = 0; index < destinationFiles.size(); ++index) {
            const DirectoryEntry &entry = *destinationFiles[index];
            if (counters.stoprequested) {
                feedback_.checkstop(turn.stopped); // nothing is deleted once Stop is pressed
                break;
            }
            if (!sourceNames.contains(entry.name) && AbsentFromSource(turn, entry.name, false) &&
                !caseVariants.Respell(folder, entry.name)) {
                const QString path = JoinPath(turn.destinationPath, entry.name);
                DeleteWithRetry(folder, entry.name, path, entry.status.kind, recycle, false);
                feedback_.showcopying(QStringLiteral("Deleting: "));
                feedback_.ShowFileLabel(path);
                feedback_.LetMessagesRun();
            } else if (index % 10 == 0) {
                feedback_.LetMessagesRun();
            }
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
    for (const DirectoryEntry *entry : destinationFolders)
        if (!sourceFolders.contains(entry->name) && AbsentFromSource(turn, entry->name, true) &&
            !caseVariants.Respell(folder, entry->name))
            MyDeleteDirectory(folder, entry->name, JoinPath(turn.destinationPath, entry->name), recycle);
}

bool DeletionPhase::MayDeleteFolder(int parent, const QString &name, int folder)
{
    const auto status = platform::StatOfDescriptor(folder);
    if (!status)
        return false;
    // The source itself, or a folder that holds it, in a destination that holds the source.
    if (neverDeleted_ && neverDeleted_->count(platform::FileIdentity{status->device, status->inode}))
        return false;
    // The trash of a drive whose top is the destination: the desktop's, not part of the mirror.
    return !trash_->IsTrashFolder(parent, name, *status);
}

bool DeletionPhase::MyDeleteDirectory(int parent, const QString &name, const QString &path, bool recycle)
{
    truncounters &counters = feedback_.counters();
    if (counters.stoprequested)
        return false;
    // Never through a link: a link in the destination may point at anything of the user's.
    platform::FolderHandle folder;
    if (platform::OpenFolderBelow(parent, name, folder) != 0 || !MayDeleteFolder(parent, name, folder.fd()))
        return false;
    written_.Note(parent, FolderOfPath(path));
    feedback_.showcopying(QStringLiteral("Deleting: "));
    feedback_.ShowFileLabel(path);
    feedback_.LetMessagesRun();
    if (counters.stoprequested)
        return false;
    if (platform::RemoveEmptyFolderAt(parent, name) == 0) {
        ++counters.foldersdeleted;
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
        return true;
    }
    return false;
}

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
        if (entry.status.size > kDisplayThreshold)
            feedback_.ShowFileLabel(full);
        feedback_.LetMessagesRun();
        if (counters.stoprequested)
            break;
        DeleteWithRetry(folder, entry.name, full, entry.status.kind, recycle, true);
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
        platform::MakeOwnerWritableAt(folder, entry.name);
        MyDeleteDirectory(folder, entry.name, sub, recycle);
        if (!counters.stoprequested && platform::RemoveEmptyFolderAt(folder, entry.name) == 0) {
            ++counters.foldersdeleted;
            feedback_.log().logDeletedFolder(sub);
        }
    }
}

void DeletionPhase::DeleteWithRetry(int folder, const QString &name, const QString &path, EntryKind kind,
                                    bool recycle, bool inFolder)
{
    truncounters &counters = feedback_.counters();
    QString reason;
    if (DeleteEntry(folder, name, path, kind, recycle, reason) == 0) {
        ++counters.filesdeleted;
        return;
    }
    platform::MakeOwnerWritableAt(folder, name);
    reason.clear();
    const int error = DeleteEntry(folder, name, path, kind, recycle, reason);
    if (error != 0) {
        CountFailedDeletion(path, error, reason);
        return;
    }
    ++counters.filesdeleted;
    if (inFolder)
        feedback_.log().logDeletedInFolder(path);
    else
        feedback_.log().logDeleted(path);
}

int DeletionPhase::DeleteEntry(int folder, const QString &name, const QString &path, EntryKind kind,
                               bool recycle, QString &reason)
{
    // A link is removed as a link, never followed to what it points at.
    int result = 0;
    if (kind == EntryKind::Link || !recycle) {
        result = platform::RemoveFileAt(folder, name);
    } else {
        const platform::TrashOutcome outcome = trash_->MoveToTrash(folder, name, FolderOfPath(path));
        result = outcome.error;
        reason = outcome.reason;
    }
    if (result == 0)
        written_.Note(folder, FolderOfPath(path));
    return result;
}

void DeletionPhase::CountFailedDeletion(const QString &path, int error, const QString &reason)
{
    truncounters &counters = feedback_.counters();
    const QString errorText = reason.isEmpty() ? SystemErrorText(error) : reason;
    ++counters.filesfailed;
    counters.failedentries.append(QStringLiteral("File: ") + path + QLatin1Char('\r') +
                                  QStringLiteral("    - [not deleted: ") + errorText + QLatin1Char(']'));
    feedback_.log().logFailedToDelete(path, errorText);
}

} // namespace tessel::engine
