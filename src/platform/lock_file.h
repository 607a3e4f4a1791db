#pragma once

#include <QString>

// Advisory locks (flock) that programs sharing a file take in turns: on a descriptor the caller holds, or
// exclusive on a lock file of its own.
namespace tessel::platform {

enum class LockKind {
    Shared,    // held by any number at once, never beside an exclusive one
    Exclusive, // held by one alone
};

// Takes the lock of kind on the file held by fd, waiting at most waitMilliseconds for other holders to let
// go. Returns 0, or an errno (EWOULDBLOCK when the time ran out). The lock goes with the last descriptor
// of the opening.
int LockWithin(int fd, LockKind kind, int waitMilliseconds);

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
