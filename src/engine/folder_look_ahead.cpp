#include "engine/folder_look_ahead.h"

#include "platform/file_name_codec.h"
#include "platform/file_status.h"

#include <QByteArray>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tessel::engine {

struct FolderLookAhead::Job
{
    QString destination;
    bool done = false;
    FolderListings listings;

    void Run(DataReadAhead readAhead, const std::atomic<bool> &abandoned)
    {
        listings.sourceError =
            platform::ListDirectory(listings.source, platform::ListDetail::FullStatus, listings.entries);
        // Only what could be read matters: a missing destination folder is an empty one.
        platform::ListDirectory(destination, platform::ListDetail::FullStatus, listings.destination);
        listings.destinationByName.reserve(qsizetype(listings.destination.size()));
        for (const platform::DirectoryEntry &entry : listings.destination)
            listings.destinationByName.insert(entry.name, entry.status);
        if (readAhead != DataReadAhead::None)
            ReadAheadData(readAhead, abandoned);
    }

    // Asks the disk for the data of the files the walk will likely copy, so that many reads are under
    // way at once; the walk's own reads then find the data in memory. A hint only: nothing is kept.
    void ReadAheadData(DataReadAhead readAhead, const std::atomic<bool> &abandoned)
    {
        for (const platform::DirectoryEntry &entry : listings.entries) {
            if (abandoned.load(std::memory_order_relaxed))
                return;
            if (entry.status.kind != platform::EntryKind::File || entry.status.size == 0)
                continue;
            if (readAhead == DataReadAhead::NewerFiles) {
                const auto existing = listings.destinationByName.constFind(entry.name);
                if (existing != listings.destinationByName.cend() && existing->kind == entry.status.kind &&
                    platform::PackedLocalDateTime(existing->mtime) >=
                        platform::PackedLocalDateTime(entry.status.mtime))
                    continue;
            }
            const QByteArray path = platform::EncodeFileName(listings.source + entry.name);
            const int fd =
                ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
            if (fd < 0)
                continue;
            ::readahead(fd, 0, size_t(qMin<quint64>(entry.status.size, kReadAheadBytes)));
            ::close(fd);
        }
    }
};

namespace {

// The real path of path with a trailing "/": links resolved in the part that exists, the rest as named.
QByteArray RealPathOf(const QByteArray &path)
{
    QByteArray existing = path;
    for (;;) {
        if (char *real = ::realpath(existing.constData(), nullptr)) {
            QByteArray result(real);
            ::free(real);
            if (!result.endsWith('/'))
                result += '/';
            QByteArray rest = path.mid(existing.size());
            while (rest.startsWith('/'))
                rest.remove(0, 1);
            result += rest;
            return result.endsWith('/') ? result : QByteArray(result + '/');
        }
        const qsizetype slash = existing.lastIndexOf('/');
        if (slash <= 0)
            return path.endsWith('/') ? path : QByteArray(path + '/');
        existing.truncate(slash);
    }
}

} // namespace

bool TreesOverlap(const QString &first, const QString &second)
{
    const QByteArray a = RealPathOf(platform::EncodeFileName(first));
    const QByteArray b = RealPathOf(platform::EncodeFileName(second));
    return a.startsWith(b) || b.startsWith(a);
}

FolderLookAhead::FolderLookAhead(int workers, platform::ProcessPriority priority, DataReadAhead readAhead)
    : workers_(qMax(1, workers))
    , readAhead_(readAhead)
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

void FolderLookAhead::Add(const QString &source, const QString &destination)
{
    auto job = std::make_shared<Job>();
    job->listings.source = source;
    job->destination = destination;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    workAvailable_.notify_one();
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
        job->Run(readAhead_, abandoned_);

        lock.lock();
        --running_;
        job->done = true;
        jobDone_.notify_all();
        workAvailable_.notify_one();
    }
}

FolderListings FolderLookAhead::Take(const std::function<void()> &serve, std::chrono::milliseconds interval)
{
    std::unique_lock lock(mutex_);
    std::shared_ptr<Job> job = jobs_.front();
    if (started_ == 0) {
        // Not started (no worker could be made, or the run is held): the walk lists it itself.
        jobs_.pop_front();
        lock.unlock();
        job->Run(DataReadAhead::None, abandoned_); // the walk reads the data itself at once
        return std::move(job->listings);
    }
    while (!job->done) {
        if (jobDone_.wait_for(lock, interval) == std::cv_status::timeout) {
            lock.unlock();
            serve();
            lock.lock();
        }
    }
    jobs_.pop_front();
    --started_;
    lock.unlock();
    workAvailable_.notify_one();
    return std::move(job->listings);
}

} // namespace tessel::engine
