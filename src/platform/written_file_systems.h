#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

// The file systems a run has written to, each held by one open descriptor of a folder on it, so that the
// run's end can flush them (syncfs) before it reports the run complete: a drive pulled or a power cut
// right after "completed" must not take the copies with it.
namespace tessel::platform {

class WrittenFileSystems
{
public:
    WrittenFileSystems() = default;
    ~WrittenFileSystems(); // closes what is still open, without flushing
    WrittenFileSystems(const WrittenFileSystems &) = delete;
    WrittenFileSystems &operator=(const WrittenFileSystems &) = delete;

    // Notes the file system that holds the folder held by fd, which is shownFolder; a descriptor of its own
    // is kept for each file system. Cheap when the folder is the one noted last, as it is for every further
    // file copied into the same folder.
    void Note(int fd, const QString &shownFolder);

    struct Failure
    {
        QString folder; // the first folder noted on that file system
        int error = 0;
    };
    // Flushes every file system noted, closes its descriptor and forgets it; returns those that failed.
    std::vector<Failure> FlushAndClose();

    // The first folder noted on each file system, in the order they were first written to.
    std::vector<QString> folders() const;

private:
    struct Entry
    {
        dev_t device;
        int fd;
        QString folder;
    };
    std::vector<Entry> entries_;
    QString lastFolder_;
};

} // namespace tessel::platform
