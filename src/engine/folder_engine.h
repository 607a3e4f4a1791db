#pragma once

#include "engine/deletion_phase.h"
#include "engine/folder_look_ahead.h"
#include "engine/hard_linked_copies.h"
#include "engine/item_walk.h"
#include "engine/planned_actions.h"
#include "engine/run_counters.h"
#include "engine/run_feedback.h"
#include "engine/run_view.h"
#include "platform/directory_listing.h"
#include "platform/file_copy.h"
#include "platform/written_file_systems.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace tessel::log {
class BackupLog;
}

// The folder engine: turns one backup item into copies and deletions. It walks the source breadth first
// through a queue of folders, mirrors deletions into the destination when the item asks for it, compares
// every file with its destination copy and copies what is to be copied. Everything it does is counted
// into the run counters, reported to the run view and, with verbose logging, written to the backup log.
//
// The item's source and destination are opened once, as typed (a link the user typed is followed); every
// folder below them is opened by descriptor from the folder above, never through a link, and every
// listing, copy, link, deletion and change of metadata works relative to a folder held open. Whatever
// another user does to either tree while a run goes on (swapping a folder for a link, renaming, removing),
// nothing is read from, written to or deleted in a place outside the two trees.
namespace tessel::engine {

inline constexpr char kStampSuffixPrefix[] = " - QV - ";

// The folder's place in the parallel tree named with the run's stamp: the destination root with the
// suffix appended, then the rest of folder (unchanged when folder does not lie under the root).
QString timestampedfolder(const QString &folder, const QString &destinationRoot, const QString &stampSuffix);

// A folder path as it is named in a failure text: without a trailing "/" unless it is the root.
QString FolderText(const QString &folder);

class FolderEngine
{
public:
    FolderEngine(truncounters &counters, RunView &view, log::BackupLog &log);
    ~FolderEngine();

    // Runs one item: source is a folder, a pattern (folder part + a name with "*" or "?") or one file;
    // copytype 0 is plain copy, 1 copy only if newer; any non-zero propagate mirrors deletions.
    void process(const QString &source, const QString &dest, quint8 copytype, bool recurse, quint8 propagate,
                 bool keepprev, bool forcetimestamp);

    // Copies one file (or recreates one link) given by full paths, whose parent folders are opened as
    // typed, and counts the outcome; size and kind come from the caller's look at the source.
    void copythefile(const QString &source, const QString &destination, quint64 sourceSize,
                     platform::EntryKind kind = platform::EntryKind::File);

    // The file systems this engine has created, replaced or deleted something on, for the run's end to
    // flush.
    platform::WrittenFileSystems &writtenfilesystems() { return writtenFileSystems_; }

    // Worker threads that list folders ahead of the walk; 1 (the engine's own default) lists each folder at
    // its turn on the calling thread alone. The outcome is the same with any number.
    void SetWorkers(int workers) { workers_ = qMax(1, workers); }
    int workers() const { return workers_; }
    // A paused run holds the workers too.
    void HoldWorkers(bool held);
    // The run's priority, for the workers (the calling thread has it already).
    void SetWorkerPriority(platform::ProcessPriority priority);

    // Pending window messages run at most this often (tests set zero to see every chance to stop).
    void SetMessageInterval(std::chrono::milliseconds interval) { feedback_.SetMessageInterval(interval); }

    // What the walk does goes into plan (null: nowhere), item by item as the caller starts them. With
    // writes off the walk is a preview: the same walk and the same decisions, but nothing is made,
    // copied, linked, renamed or deleted, and what would be goes into the plan instead.
    void SetPlan(PlannedActions *plan, bool writes);
    bool writes() const { return writes_; }

    // The deletion guard for mirrors: the share of an item's destination files (0: off) beyond which its
    // deletions wait for question's answer (nobody asked: they do not happen).
    void SetDeletionGuard(int percent, DeletionPhase::GuardQuestion question)
    {
        deletion_.SetGuard(percent, std::move(question));
    }

    // A new timestamped copy of a plain-copy item links each file unchanged since the item's previous
    // timestamped copy to its copy there, instead of copying it again.
    void SetLinkUnchangedCopies(bool link) { linkUnchanged_ = link; }

    // The timestamped folder the last process call made as the item's destination root (its full path),
    // or empty: the one copy the item's retention rule must keep.
    const QString &stampedrootmade() const { return stampedRootMade_; }

private:
    struct QueuedFolder
    {
        QString relative;
        bool changedroot = false;       // latest-only: every folder below it is entered
        bool sharedDestination = false; // its destination is another source folder's too
        bool caseSibling = false;       // a sibling's name differs from its own only in letter case
        std::optional<FolderTimes>
            completesParent; // the parent's times, due once this folder has had its turn
    };
    // Where one file is copied from and to: both folders held, and how they are named.
    struct CopyPlace
    {
        int sourceFolder = -1;
        QString sourcePath; // the folder, with a trailing "/"
        int destinationFolder = -1;
        QString destinationPath; // the folder
        DestinationTree tree = DestinationTree::Main;
        QString relative;
    };

    // The walk (folder_walk.cpp).
    bool SourceIsThere(const QString &source); // counts and lists a missing source
    bool OpenItemRoots(ItemWalk &item, const QString &source, const QString &dest, bool sourceIsFolder);
    void NoteWhereTheTreesMeet(ItemWalk &item, const QString &typedDestination);
    void WalkQueue(ItemWalk &item);
    void SetFolderTimes(ItemWalk &item, DestinationTree tree, const FolderTimes &times);
    void LogOnce(ItemWalk &item, const QString &text);

    // One folder's turn (folder_turn.cpp).
    void MyCompareAndCopyFilesInFolder(ItemWalk &item, const QueuedFolder &queued,
                                       std::optional<FolderListings> listings);
    bool OpenSourceFolder(ItemWalk &item, FolderTurn &turn);
    bool EnsureDestinationFolder(ItemWalk &item, FolderTurn &turn);
    void ReadDestination(const ItemWalk &item, FolderTurn &turn, std::optional<FolderListings> &listings);
    void RemoveLeftovers(FolderTurn &turn, const std::vector<platform::DirectoryEntry> &entries);
    void RefreshFolderMetadata(FolderTurn &turn);
    size_t QueueSubfolders(ItemWalk &item, FolderTurn &turn, const QueuedFolder &queued);
    void MarkSharedDestinations(FolderTurn &turn, size_t firstQueued);

    // Files (file_comparison.cpp).
    void CopyMatchingFile(ItemWalk &item, FolderTurn &turn, const platform::DirectoryEntry &entry);
    bool shouldcopy(const FolderTurn &turn, const platform::DirectoryEntry &source, quint8 copytype,
                    std::optional<platform::FileStatus> &existing);
    void KeepUpToDateCopy(ItemWalk &item, FolderTurn &turn, const platform::DirectoryEntry &entry,
                          const std::optional<platform::FileStatus> &existing);
    // before: what the destination held under the name before (for the plan).
    void CopyOrLink(ItemWalk &item, const CopyPlace &place, const platform::DirectoryEntry &entry,
                    const std::optional<platform::FileStatus> &before);
    // A preview's copy: counted and planned as the run would, or a failure the run would meet.
    bool PreviewCopy(const CopyPlace &place, const platform::DirectoryEntry &entry,
                     const std::optional<platform::FileStatus> &before);
    SharedFolder OpenStampedFolder(ItemWalk &item, const QString &relative, int &error);
    // The item's newest earlier timestamped copy, held for linking unchanged files (timestamped_links.cpp).
    void OpenPreviousStampedCopy(ItemWalk &item, const platform::FolderHandle &parent,
                                 const QString &rootName);
    // Links the file to its copy in the previous timestamped copy when that is the same version; true
    // when done (or, in a preview, when it would be).
    bool LinkUnchangedFile(ItemWalk &item, FolderTurn &turn, const platform::DirectoryEntry &entry);
    // Into the plan: a copy the walk made (or would make), by what the destination held before.
    void PlanCopy(const CopyPlace &place, const platform::DirectoryEntry &entry,
                  const std::optional<platform::FileStatus> &before);

    // Copying (file_copying.cpp): the labels, the copy, its count, its failure and the low-space test.
    platform::CopyResult CopyOne(const CopyPlace &place, const QString &sourceName,
                                 const QString &destinationName, quint64 sourceSize,
                                 platform::EntryKind kind);

    RunFeedback feedback_;
    platform::WrittenFileSystems writtenFileSystems_;
    DeletionPhase deletion_;
    HardLinkedCopies hardLinks_;

    PlannedActions *plan_ = nullptr;
    bool writes_ = true;
    bool linkUnchanged_ = true;
    QString stampedRootMade_;

    std::deque<QueuedFolder> folderqueue_; // folders waiting for their turn; handled ones are dropped
    int workers_ = 1;
    bool workersHeld_ = false;
    std::unique_ptr<FolderLookAhead> lookAhead_; // during a walk with more than one worker
};

} // namespace tessel::engine
