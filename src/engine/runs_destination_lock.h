#pragma once

#include <QString>

#include <vector>

// One run into a destination folder at a time, across all running copies of the program (a timed run
// and a click in the window on the same group): two runs in one folder would take each other's copies
// for stale files and move them to the trash half-written.
//
// The lock is a set of flock()ed files in the user's runtime folder ($XDG_RUNTIME_DIR/tesselbackup, or
// /run/user/<uid>/tesselbackup, or a private folder in /tmp), named after the destination folder's device
// and inode (so a link or a second mount of the folder is the same folder) and after the folder's name in
// its parent (so a run that creates the folder and a run that finds it made are the same folder too).
// A destination that does not exist yet is known by its nearest existing folder and the names below it.
// The locks go with the process: a program that dies releases them.
namespace tessel::engine {

class DestinationLock
{
public:
    DestinationLock() = default;
    ~DestinationLock();
    DestinationLock(DestinationLock &&other) noexcept;
    DestinationLock &operator=(DestinationLock &&other) noexcept;
    DestinationLock(const DestinationLock &) = delete;
    DestinationLock &operator=(const DestinationLock &) = delete;

    // Takes the lock of the destination folder without waiting. A runtime folder that cannot be made
    // safely leaves the run unlocked (held, as before there were locks) rather than failing it.
    static DestinationLock TryTake(const QString &destination);

    // False when another run holds the destination.
    bool Held() const { return held_; }

    void Release();

private:
    std::vector<int> fds_;
    bool held_ = false;
};

// The folder that holds the lock files; empty when no safe one could be had.
QString DestinationLockFolder();

} // namespace tessel::engine
