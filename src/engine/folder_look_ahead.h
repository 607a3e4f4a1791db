#pragma once

#include "platform/directory_listing.h"
#include "platform/process_priority.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads that list the folders the walk will visit next, so that the disk has many requests in
// flight instead of one. They only read: the source folder's listing and the destination folder's,
// each with every entry's status, handed back as plain data. The walk stays the only one that decides,
// writes, counts and logs; it takes the listings in its own order, one folder at a time.
//
// Folders are added once the walk has finished with their parent, so nothing the walk does later
// changes what was listed: the walk writes only into the destination folders of the folders it is in.
// At most kLookAheadFolders listings are held (or being made) at any time, however large the tree.
namespace tessel::engine {

inline constexpr int kLookAheadFolders = 64;
inline constexpr quint64 kReadAheadBytes = 2 << 20; // of each file's data, at most

// Which files' data the workers ask the disk for ahead of the walk.
enum class DataReadAhead {
    None,
    AllFiles,   // plain copy: every file will be copied
    NewerFiles, // copy if newer: those missing or older in the destination
};

struct FolderListings
{
    QString source;                                    // as added, with a trailing "/"
    std::vector<platform::DirectoryEntry> entries;     // the source folder's, in file-system order
    int sourceError = 0;                               // what kept the source folder from being listed, or 0
    std::vector<platform::DirectoryEntry> destination; // as much of the destination folder as was read
    QHash<QString, platform::FileStatus> destinationByName;
};

// True when one tree lies inside the other (links resolved): the walk's copies would then change folders
// still to be listed, and the walk must list every folder itself at its turn.
bool TreesOverlap(const QString &first, const QString &second);

class FolderLookAhead
{
public:
    // Starts workers threads; the caller's thread must have the run's priority already.
    FolderLookAhead(int workers, platform::ProcessPriority priority,
                    DataReadAhead readAhead = DataReadAhead::None);
    // Abandons what is not taken yet and waits for the workers to end.
    ~FolderLookAhead();
    FolderLookAhead(const FolderLookAhead &) = delete;
    FolderLookAhead &operator=(const FolderLookAhead &) = delete;

    // Queues a folder behind the ones added before; source ends with "/".
    void Add(const QString &source, const QString &destination);
    bool empty() const;

    // The listings of the oldest folder not yet taken. While they are still being made, serve is called
    // every interval, so the window stays alive.
    FolderListings Take(const std::function<void()> &serve, std::chrono::milliseconds interval);

    // Held workers start nothing new (a paused run); the listings under way are finished.
    void Hold(bool held);
    // Low runs every worker at the low priority, and with fewer of them at once.
    void SetPriority(platform::ProcessPriority priority);

private:
    struct Job;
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
    DataReadAhead readAhead_;
    bool held_ = false;
    bool ending_ = false;
    std::atomic<bool> abandoned_{false}; // a run's end: data no longer worth reading ahead
    std::atomic<platform::ProcessPriority> priority_;
    std::vector<std::thread> threads_;
};

} // namespace tessel::engine
