#pragma once

#include "engine/folder_look_ahead.h"
#include "engine/run_counters.h"
#include "engine/run_view.h"
#include "platform/directory_listing.h"
#include "platform/written_file_systems.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tessel {
class BackupLog;
}

// The folder engine: turns one backup item into copies and deletions. It walks the source breadth first
// through a queue of folders, mirrors deletions into the destination when the item asks for it, compares
// every file with its destination copy and copies what is to be copied. Everything it does is counted
// into the run counters, reported to the run view and, with verbose logging, written to the backup log.
namespace tessel::engine {

inline constexpr char kAllEntriesPattern[] = "*.*";
inline constexpr char kChangedFolderMarker[] = " -QV changed folder-|";
inline constexpr char kStampSuffixPrefix[] = " - QV - ";
inline constexpr int kFilesLabelEvery = 33;
inline constexpr quint64 kDisplayThreshold = 51200; // larger files are named in the window while copied

// The folder's place in the parallel tree named with the run's stamp: the destination root with the
// suffix appended, then the rest of folder (unchanged when folder does not lie under the root).
QString timestampedfolder(const QString &folder, const QString &destinationRoot, const QString &stampSuffix);

class FolderEngine
{
public:
    FolderEngine(truncounters &counters, RunView &view, BackupLog &log);

    // Runs one item: source is a folder, a pattern (folder part + a name with "*" or "?") or one file;
    // copytype 0 is plain copy, 1 copy only if newer; any non-zero propagate mirrors deletions.
    void process(const QString &source, const QString &dest, quint8 copytype, bool recurse, quint8 propagate,
                 bool keepprev, bool forcetimestamp);

    // Copies one file (or recreates one link) and counts the outcome; size and kind come from the scan.
    void copythefile(const QString &source, const QString &destination, quint64 sourceSize,
                     platform::EntryKind kind = platform::EntryKind::File);

    // Removes a destination folder tree; true when it is gone at the end.
    bool MyDeleteDirectory(const QString &path, bool recycle);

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
    void SetMessageInterval(std::chrono::milliseconds interval) { messageInterval_ = interval; }

private:
    struct Folder; // one folder being compared: its listing and whether a stop was seen in it

    void MyCompareAndCopyFilesInFolder(const QString &rootfolder, const QString &destfolder,
                                       const QString &pattern, quint8 copytype, bool recurse, bool recycle,
                                       bool propagate, bool keepprev, bool changedroot, bool isSourceRoot);
    bool shouldcopy(const platform::DirectoryEntry &source, const QString &destination, quint8 copytype,
                    const Folder &folder);
    void CopyMatchingFile(const QString &rootfolder, const QString &destfolder,
                          const platform::DirectoryEntry &entry, quint8 copytype, bool keepprev,
                          const Folder &folder);
    void QueueSubfolders(const QString &rootfolder, Folder &folder, bool changedroot);
    bool SourceIsThere(const QString &source); // counts and lists a missing source
    bool EnsureDestinationFolder(const QString &folder, const QString &sourceFolder);
    // 0 or errno; a new folder gets the metadata of sourceFolder, unless that is empty.
    int MakeDestinationFolder(const QString &folder, const QString &sourceFolder);
    // The same, when whether anything stands at folder's name is already known.
    int MakeDestinationFolder(const QString &folder, const QString &sourceFolder, bool exists);

    // Hard links: a further name of a file already copied in this item is linked to that copy.
    void CopyOrLink(const QString &source, const QString &destination, const platform::DirectoryEntry &entry);
    void RememberUpToDateCopy(const QString &destination, const platform::DirectoryEntry &entry);

    // Deletion propagation.
    void DeletionPhase(const QString &rootfolder, const QString &destfolder, Folder &folder, bool recurse,
                       bool recycle, bool isSourceRoot);
    void deletefoldercontents(const QString &path, bool recycle);
    bool DeleteEntry(const QString &path, platform::EntryKind kind, bool recycle, int *error = nullptr);
    void CountFailedDeletion(const QString &path, int error);

    // Window and run-state helpers.
    void checkstop(Folder &folder);
    void LetMessagesRun();
    void LetMessagesRunNow();
    void showcopying(const QString &text);
    void ShowFileLabel(const QString &path);
    void ClearFileLabel();
    void SetProgress(int percent);
    void AddFailedFolder(const QString &text);
    bool IsOlderThanLatestOnlyWindow(const timespec &mtime) const;

    truncounters &counters_;
    RunView &view_;
    BackupLog &log_;

    std::deque<QString> folderqueue_; // folders waiting for their turn; handled ones are dropped
    int workers_ = 1;
    bool workersHeld_ = false;
    std::unique_ptr<FolderLookAhead> lookAhead_; // during a walk with more than one worker
    std::optional<FolderListings> nextListings_; // the look-ahead's listings of the folder now due
    QString typedDest_;                          // the item's destination as given, without a trailing "/"
    QString destinationRoot_;
    QString stampSuffix_;
    QSet<QString> failedFolderTexts_; // case-folded "Folder: " entries already listed
    using SourceIdentity = std::pair<dev_t, ino_t>;
    std::map<SourceIdentity, QString> copiesOfLinkedFiles_; // this item's copies of files with several names
    platform::WrittenFileSystems writtenFileSystems_;

    std::chrono::milliseconds messageInterval_{25};
    QElapsedTimer sinceMessages_;
    // What the labels show now, so that unchanged texts are not sent again for every file.
    QString copyingText_;
    bool copyingShown_ = false;
    bool fileLabelEmpty_ = false;
    int progress_ = -1;
};

} // namespace tessel::engine
