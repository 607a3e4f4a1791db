#pragma once

#include "engine/folder_cache.h"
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
// flight instead of one. They only read: each source folder with every entry's status (and the start of
// the files the walk will likely copy), and its destination folder, which they hand back as plain data
// with the folder it belongs to. The walk stays the only one that decides, writes, counts and logs; it
// takes the listings in its own order, one folder at a time.
//
// Both trees are read as the walk reads them: from the item's roots, held open, one level at a time and
// never through a link; a destination folder that is a link is not read at all. The walk lists every
// source folder again itself at its turn (from memory, once the workers have read it), so that it
// decides on facts as fresh as it would without workers. A destination listing is used only when it can
// still be trusted at the folder's turn: the walk holds the same folder, which has not changed since
// (its status-change time, which any change of an entry or of the folder moves and nobody can set), and
// which had not changed for a while before it was read (so that a change within the file system's clock
// steps cannot hide). Otherwise, or when the walk made or replaced the folder, the listing is dropped.
//
// Folders are added once the walk has finished with their parent. At most kLookAheadFolders listings are
// held (or being made) at any time, however large the tree.
namespace tessel::engine {

inline constexpr int kLookAheadFolders = 64;
inline constexpr quint64 kReadAheadBytes = 2 << 20; // of each file's data, at most
// A folder changed more recently than this before it was read may change again within the same tick of
// its file system's clock (two seconds on FAT): its listing is not trusted later.
inline constexpr std::chrono::seconds kSettledFor{3};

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
    timespec changed{};   // the folder's status-change time when it was read
    bool settled = false; // it had not changed for kSettledFor before, nor while, it was read
    std::vector<platform::DirectoryEntry> entries;
};

struct FolderListings
{
    QString relative; // the folder below both roots, as added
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

// How long a folder must have been still before it was read for its listing to be trusted later; tests
// shorten it, so that the trees they have just made are read ahead as older trees are.
void SetSettledForForTesting(std::chrono::milliseconds settledFor);

// A folder's listing as a worker makes it: when it changed last, before and while it was read, decides
// whether it may be trusted later. Returns 0 or an errno.
int ReadListing(int fd, const QString &shownPath, FolderListing &listing);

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

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobDone_;
    std::deque<std::shared_ptr<Job>> jobs_; // in the walk's order; the front is taken next
    size_t started_ = 0;                    // jobs_[0, started_) have been started
    int running_ = 0;
    int workers_;
    LookAheadRoots roots_;
    DataReadAhead readAhead_;
    QString pattern_;
    bool held_ = false;
    bool ending_ = false;
    std::atomic<bool> abandoned_{false}; // a run's end: data no longer worth reading ahead
    std::atomic<platform::ProcessPriority> priority_;
    std::vector<std::thread> threads_;
};

} // namespace tessel::engine
