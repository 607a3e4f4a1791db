#pragma once

#include <QString>

// An exclusive advisory lock (flock) on a lock file that programs sharing a file take in turns.
namespace tessel::platform {

class ExclusiveFileLock
{
public:
    // Opens or makes the lock file fileName (private, never through a link, never blocking on a pipe in
    // its place) and takes the lock, waiting at most waitMilliseconds for another holder to let go. A
    // lock file that cannot be opened, or a lock not had in time, leaves the lock not held.
    ExclusiveFileLock(const QString &fileName, int waitMilliseconds);
    // Closing the descriptor lets the lock go; the file stays, since removing a lock file races with a
    // program about to take it.
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace tessel::platform
