#pragma once

#include "engine/folder_cache.h"
#include "engine/folder_change_watch.h"
#include "platform/directory_listing.h"
#include "platform/process_priority.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Worker threads that read the folders the walk will visit next, so that the disk has many requests in
// flight instead of one. They only read: each source folder and its destination folder with every entry's
// status (and the start of the files the walk will likely copy), handed back as plain data with the folder
// each belongs to. The walk stays the only one that decides, writes, counts and logs; it takes the listings
// in its own order, one folder at a time.
//
// Both trees are read as the walk reads them: from the item's roots, held open, one level at a time and
// never through a link; a destination folder that is a link is not read at all. A listing made ahead is
// worth only what a listing made at the folder's turn would be: before a folder is read, a watch is set on
// it (see folder_change_watch.h), and the walk uses the listing only when it holds the same folder and the
// watch has seen no change in it since. Otherwise, and when the walk has made or replaced the folder, the
// walk lists the folder again itself.
//
// Folders are added once the walk has finished with their parent. At most kLookAheadFolders listings are
// held (or being made) at any time, however large the tree.
namespace tessel::engine {

inline constexpr int kLookAheadFolders = 64;
inline constexpr quint64 kReadAheadBytes = 2 << 20; // of each file's data, at most

// Which files' data the workers ask the disk for ahead of the walk.
enum class DataReadAhead {
    None,
    AllFiles,   // plain copy: every file will be copied
    NewerFiles, // copy if newer: those missing or older in the destination
};

// One folder as a worker read it.
struct FolderListing
{
    bool listed = false; // false: missing, not a real folder (a link), or unreadable
    platform::FileIdentity folder{};
    int watch = -1; // the watch set before it was read; -1 when it could not be watched
    std::vector<platform::DirectoryEntry> entries;
};

struct FolderListings
{
    QString relative; // the folder below both roots, as added
    FolderListing source;
    FolderListing destination;
};

// The two trees the workers read, and how they are named (in fault injection only).
struct LookAheadRoots
{
    SharedFolder source;
    QString sourcePath; // with a trailing "/"
    SharedFolder destination;
    QString destinationPath;
};

class FolderLookAhead
{
public:
    // Starts workers threads reading below the roots, reading ahead only the data of files whose names
    // match pattern; the caller's thread must have the run's priority already.
    FolderLookAhead(int workers, platform::ProcessPriority priority, LookAheadRoots roots,
                    DataReadAhead readAhead = DataReadAhead::None,
                    const QString &pattern = QStringLiteral("*.*"));
    // Abandons what is not taken yet and waits for the workers to end.
    ~FolderLookAhead();
    FolderLookAhead(const FolderLookAhead &) = delete;
    FolderLookAhead &operator=(const FolderLookAhead &) = delete;

    // Queues the folder at relative (below both roots) behind the ones added before.
    void Add(const QString &relative);
    bool empty() const;

    // The listings of the folder at relative, when it was added and not taken yet; folders added before
    // it and not taken are dropped. While they are still being made, serve is called every interval, so
    // the window stays alive.
    std::optional<FolderListings> Take(const QString &relative, const std::function<void()> &serve,
                                       std::chrono::milliseconds interval);

    // The entries of listing, when they are still what the folder held by fd holds: the same folder, in
    // which nothing has changed since it was read. Ends the listing's watch either way.
    std::optional<std::vector<platform::DirectoryEntry>> StillCurrent(FolderListing &listing, int fd);

    // Held workers start nothing new (a paused run); the listings under way are finished.
    void Hold(bool held);
    // Low runs every worker at the low priority, and with fewer of them at once.
    void SetPriority(platform::ProcessPriority priority);

private:
    struct Job;
    struct Reader;
    void Work();
    std::shared_ptr<Job> NextJob(); // with the lock held; null when there is none to start now
    int RunningLimit() const;       // with the lock held
    // With the lock held: wakes as many workers as there are jobs they could start now. A worker woken
    // for nothing costs two context switches, and the walk adds a folder for every one it finds.
    void WakeWorkersForStartableJobs();

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobDone_;
    std::deque<std::shared_ptr<Job>> jobs_; // in the walk's order; the front is taken next
    const Job *awaited_ = nullptr;          // the job the walk waits for, woken when it is done
    size_t started_ = 0;                    // jobs_[0, started_) have been started
    int running_ = 0;
    int workers_;
    LookAheadRoots roots_;
    FolderChangeWatch changes_;
    DataReadAhead readAhead_;
    QString pattern_;
    bool held_ = false;
    bool ending_ = false;
    std::atomic<bool> abandoned_{false}; // a run's end: data no longer worth reading ahead
    std::atomic<platform::ProcessPriority> priority_;
    std::vector<std::thread> threads_;
};

} // namespace tessel::engine
