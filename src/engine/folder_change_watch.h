#pragma once

#include <QSet>

#include <map>
#include <mutex>
#include <sys/types.h>

// Tells whether anything in a folder changed since a moment: a watch (inotify) is set on the folder
// before it is listed, and any entry made, removed, renamed, written or given other metadata (by anyone,
// through any path) marks it changed. A listing made ahead of the walk is as good as one made at its
// turn only while its folder's watch has seen nothing.
//
// Watches are set on folders of local file systems only: on network and FUSE file systems another machine
// or process changes what the kernel never hears of, and such a folder is never taken as unchanged.
namespace tessel::engine {

class FolderChangeWatch
{
public:
    FolderChangeWatch();
    ~FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch &) = delete;
    FolderChangeWatch &operator=(const FolderChangeWatch &) = delete;

    // Starts watching the folder held by fd, which lies on device; the watch's number, or -1 when it cannot
    // be watched (then it never counts as unchanged). Safe from any thread.
    int Watch(int fd, dev_t device);

    // True when nothing has changed in the folder since watch was set. From one thread only.
    bool Unchanged(int watch);

    // Stops a watch. From the thread that asks Unchanged.
    void Forget(int watch);

private:
    void Collect();
    bool ChangesAreSeenHere(int fd, dev_t device);

    int fd_ = -1;
    std::mutex mutex_;                   // guards the file systems looked at
    std::map<dev_t, bool> seenOnDevice_; // whether a watch hears of every change there
    QSet<int> changed_;
    bool overflowed_ = false; // events were lost: nothing counts as unchanged any more
};

} // namespace tessel::engine
