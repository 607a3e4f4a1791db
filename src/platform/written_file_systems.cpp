/*
 * Keeps one duplicated folder descriptor for each device written to, so that the run's end can
 * syncfs each one. Note returns at once when the shown folder equals the last one noted; otherwise
 * it stats the descriptor and duplicates it only for a device not yet held. FlushAndClose then
 * flushes, closes and empties the list, and folders reports what is held.
 */
#include "platform/written_file_systems.h"

#include "platform/fault_injection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

WrittenFileSystems::~WrittenFileSystems()
{
    for (const Entry &entry : entries_)
        ::close(entry.fd);
}

void WrittenFileSystems::Note(int fd, const QString &shownFolder)
{
    if (shownFolder == lastFolder_)
        return;
    // Set before fstat, so even when fstat fails, the next Note of the same folder returns early.
    lastFolder_ = shownFolder;
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return;
    for (const Entry &entry : entries_)
        if (entry.device == status.st_dev)
            return;
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held >= 0)
        entries_.push_back(Entry{status.st_dev, held, shownFolder});
}

std::vector<WrittenFileSystems::Failure> WrittenFileSystems::FlushAndClose()
{
    std::vector<Failure> failures;
    for (const Entry &entry : entries_) {
        // A nonzero injected fault skips syncfs and is reported as that device's failure.
        int error = InjectedFlushFault(entry.folder);
        if (error == 0 && ::syncfs(entry.fd) != 0)
            error = errno;
        if (error != 0)
            failures.push_back(Failure{entry.folder, error});
        ::close(entry.fd);
    }
    entries_.clear();
    lastFolder_.clear();
    return failures;
}

std::vector<QString> WrittenFileSystems::folders() const
{
    std::vector<QString> result;
    for (const Entry &entry : entries_)
        result.push_back(entry.folder);
    return result;
}

} // namespace tessel::platform
