#pragma once

#include <QByteArray>

#include <sys/types.h>
#include <vector>

// Another user at work while root runs a backup over their folders: a child process that has become the
// ordinary user nobody watches folders with inotify and, at the first event of the kinds asked for in a
// watched folder, swaps a folder for a symbolic link ("mv X X.real; ln -s TARGET X"). Needs root; the
// folders it watches must be readable by nobody, and the parents of the folders it swaps writable.
namespace tessel::test {

inline constexpr uid_t kOtherUser = 65534;

class LinkSwapper
{
public:
    struct Swap
    {
        QByteArray watched; // a folder whose entries' events (not the folder's own) trigger the swap
        quint32 events;     // inotify event kinds (IN_CREATE, IN_OPEN, ...)
        QByteArray folder;  // what is swapped for the link
        QByteArray target;  // where the link points
    };

    // Starts the child and returns once its watches are in place.
    explicit LinkSwapper(std::vector<Swap> swaps);
    ~LinkSwapper();
    LinkSwapper(const LinkSwapper &) = delete;
    LinkSwapper &operator=(const LinkSwapper &) = delete;

    bool started() const { return child_ > 0; }
    // Waits up to timeout for the child to have made a swap; true once it has.
    bool WaitForSwap(int timeoutMilliseconds);
    // Ends the child and tells how many swaps it made.
    int Finish();

private:
    pid_t child_ = -1;
    int reports_ = -1; // one byte per swap made
    int swapsMade_ = 0;
};

// Watches folders (as root, in this process) for anything done to them or to their entries: opened,
// read, written, changed, made, moved or removed. Nothing of a sentinel tree may be touched by a run.
class QuietWatch
{
public:
    explicit QuietWatch(const std::vector<QByteArray> &folders);
    ~QuietWatch();
    QuietWatch(const QuietWatch &) = delete;
    QuietWatch &operator=(const QuietWatch &) = delete;

    // The names (relative to their folder, "" for the folder itself) of what was touched so far, and how.
    std::vector<QByteArray> Touched();

private:
    int fd_ = -1;
    std::vector<std::pair<int, QByteArray>> watches_;
};

// Every folder below root, root included.
std::vector<QByteArray> FoldersBelow(const QByteArray &root);

// Gives path and everything below it to nobody (not following links).
void GiveToOtherUser(const QByteArray &path);

} // namespace tessel::test
