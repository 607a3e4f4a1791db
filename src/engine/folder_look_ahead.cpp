#include "engine/folder_look_ahead.h"

#include "platform/file_name_codec.h"
#include "platform/file_status.h"
#include "platform/wildcard.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::engine {

// What one worker holds while it reads: the folders it opened last in each tree.
struct FolderLookAhead::Reader
{
    explicit Reader(const LookAheadRoots &roots)
    {
        source.Reset(roots.source);
        destination.Reset(roots.destination);
    }
    FolderCache source{8};
    FolderCache destination{8};
};

struct FolderLookAhead::Job
{
    bool done = false;
    FolderListings listings;

    void Run(Reader &reader, const LookAheadRoots &roots, FolderChangeWatch &changes, DataReadAhead readAhead,
             const QString &pattern, const std::atomic<bool> &abandoned)
    {
        int error = 0;
        const SharedFolder source = reader.source.Open(listings.relative, error);
        if (source)
            Read(source->fd(), roots.sourcePath + listings.relative + QLatin1Char('/'), changes,
                 listings.source);
        // Only what could be read matters: a missing destination folder is one the walk makes.
        if (const SharedFolder destination = reader.destination.Open(listings.relative, error))
            Read(destination->fd(), roots.destinationPath + QLatin1Char('/') + listings.relative, changes,
                 listings.destination);
        if (listings.source.listed && readAhead != DataReadAhead::None)
            ReadAheadData(source->fd(), readAhead, pattern, abandoned);
    }

    // The watch first, then the listing: a change while it is read counts as a change after it.
    static void Read(int fd, const QString &shownPath, FolderChangeWatch &changes, FolderListing &listing)
    {
        if (!platform::IdentityOf(fd, listing.folder))
            return;
        listing.watch = changes.Watch(fd, listing.folder.device);
        listing.listed =
            platform::ListDirectory(fd, shownPath, platform::ListDetail::FullStatus, listing.entries) == 0;
    }

    // Asks the disk for the data of the files the walk will likely copy, so that many reads are under
    // way at once; the walk's own reads then find the data in memory. A hint only: nothing is kept.
    void ReadAheadData(int folder, DataReadAhead readAhead, const QString &pattern,
                       const std::atomic<bool> &abandoned)
    {
        const bool everyName = pattern == QLatin1String("*.*");
        QHash<QString, const platform::FileStatus *> destinationByName;
        if (readAhead == DataReadAhead::NewerFiles)
            for (const platform::DirectoryEntry &entry : listings.destination.entries)
                destinationByName.insert(entry.name, &entry.status);
        for (const platform::DirectoryEntry &entry : listings.source.entries) {
            if (abandoned.load(std::memory_order_relaxed))
                return;
            if (entry.status.kind != platform::EntryKind::File || entry.status.size == 0)
                continue;
            if (!everyName && !platform::MatchesWildcard(entry.name, pattern))
                continue;
            if (readAhead == DataReadAhead::NewerFiles) {
                const auto existing = destinationByName.constFind(entry.name);
                if (existing != destinationByName.cend() && (*existing)->kind == entry.status.kind &&
                    platform::PackedLocalDateTime((*existing)->mtime) >=
                        platform::PackedLocalDateTime(entry.status.mtime))
                    continue;
            }
            const int fd = ::openat(folder, platform::EncodeFileName(entry.name).constData(),
                                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
            if (fd < 0)
                continue;
            struct stat info;
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
                ::readahead(fd, 0, size_t(qMin<quint64>(entry.status.size, kReadAheadBytes)));
            ::close(fd);
        }
    }
};

FolderLookAhead::FolderLookAhead(int workers, platform::ProcessPriority priority, LookAheadRoots roots,
                                 DataReadAhead readAhead, const QString &pattern)
    : workers_(qMax(1, workers))
    , roots_(std::move(roots))
    , readAhead_(readAhead)
    , pattern_(pattern)
    , priority_(priority)
{
    threads_.reserve(size_t(workers_));
    try {
        for (int i = 0; i < workers_; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for still work; with none, Take lists on the caller's thread.
    }
}

FolderLookAhead::~FolderLookAhead()
{
    abandoned_.store(true);
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
}

void FolderLookAhead::Add(const QString &relative)
{
    auto job = std::make_shared<Job>();
    job->listings.relative = relative;
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    WakeWorkersForStartableJobs();
}

void FolderLookAhead::WakeWorkersForStartableJobs()
{
    if (held_)
        return;
    const size_t waiting = jobs_.size() - qMin(started_, jobs_.size());
    const size_t room = size_t(kLookAheadFolders) - qMin(started_, size_t(kLookAheadFolders));
    const size_t idle = size_t(qMax(0, RunningLimit() - running_));
    const size_t startable = std::min({waiting, room, idle});
    if (startable == 1)
        workAvailable_.notify_one();
    else if (startable > 1)
        workAvailable_.notify_all();
}

bool FolderLookAhead::empty() const
{
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

void FolderLookAhead::Hold(bool held)
{
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    workAvailable_.notify_all();
}

void FolderLookAhead::SetPriority(platform::ProcessPriority priority)
{
    {
        std::lock_guard lock(mutex_);
        priority_.store(priority);
    }
    workAvailable_.notify_all();
}

int FolderLookAhead::RunningLimit() const
{
    return priority_.load() == platform::ProcessPriority::Low ? qMax(1, workers_ / 4) : workers_;
}

std::shared_ptr<FolderLookAhead::Job> FolderLookAhead::NextJob()
{
    if (held_ || running_ >= RunningLimit() || started_ >= jobs_.size() ||
        started_ >= size_t(kLookAheadFolders))
        return nullptr;
    return jobs_[started_++];
}

void FolderLookAhead::Work()
{
    // The thread starts with its creator's priority; it follows the run's priority when that changes.
    platform::ProcessPriority applied = priority_.load();
    Reader reader(roots_);
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Job> job;
        workAvailable_.wait(lock, [&] { return ending_ || (job = NextJob()) != nullptr; });
        if (ending_)
            return;
        ++running_;
        const platform::ProcessPriority wanted = priority_.load();
        lock.unlock();

        if (wanted != applied) {
            platform::SetProcessPriority(wanted);
            applied = wanted;
        }
        job->Run(reader, roots_, changes_, readAhead_, pattern_, abandoned_);

        lock.lock();
        --running_;
        job->done = true;
        // This worker looks for the next job itself; only the walk may be waiting for this one.
        if (awaited_ == job.get())
            jobDone_.notify_all();
    }
}

std::optional<FolderListings> FolderLookAhead::Take(const QString &relative,
                                                    const std::function<void()> &serve,
                                                    std::chrono::milliseconds interval)
{
    std::unique_lock lock(mutex_);
    // Folders the walk passed over are dropped with what was read of them (a worker still reading one
    // finishes it unseen).
    const auto wanted = std::find_if(jobs_.begin(), jobs_.end(), [&](const std::shared_ptr<Job> &job) {
        return job->listings.relative == relative;
    });
    if (wanted == jobs_.end())
        return std::nullopt;
    const std::shared_ptr<Job> job = *wanted;
    const size_t position = size_t(wanted - jobs_.begin());
    const bool started = position < started_;
    awaited_ = job.get();
    while (started && !job->done) {
        if (jobDone_.wait_for(lock, interval) == std::cv_status::timeout) {
            lock.unlock();
            serve();
            lock.lock();
        }
    }
    awaited_ = nullptr;
    const size_t dropped = position + 1;
    for (size_t i = 0; i < position; ++i) {
        if (jobs_[i]->done) {
            changes_.Forget(jobs_[i]->listings.source.watch);
            changes_.Forget(jobs_[i]->listings.destination.watch);
        }
    }
    started_ -= qMin(started_, dropped);
    jobs_.erase(jobs_.begin(), jobs_.begin() + qsizetype(dropped));
    // Each folder taken makes room for one more to be read.
    WakeWorkersForStartableJobs();
    lock.unlock();
    if (!started)
        return std::nullopt; // not read yet (no worker, or the run is held): the walk reads it itself
    return std::move(job->listings);
}

std::optional<std::vector<platform::DirectoryEntry>> FolderLookAhead::StillCurrent(FolderListing &listing,
                                                                                   int fd)
{
    std::optional<std::vector<platform::DirectoryEntry>> entries;
    platform::FileIdentity now;
    if (listing.listed && platform::IdentityOf(fd, now) && now == listing.folder &&
        changes_.Unchanged(listing.watch))
        entries = std::move(listing.entries);
    changes_.Forget(listing.watch);
    listing.watch = -1;
    return entries;
}

} // namespace tessel::engine
