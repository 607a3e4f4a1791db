#include "engine/folder_change_watch.h"

#include "platform/folder_handle.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tessel::engine {
namespace {

constexpr quint32 kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose every change passes through this kernel, so that a watch hears of it.
bool IsLocalFileSystem(int fd)
{
    struct statfs info;
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case 0x2011BAB0: // exFAT in the kernel
    case 0x7366746E: // NTFS in the kernel
    case REISERFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

FolderChangeWatch::FolderChangeWatch()
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{}

FolderChangeWatch::~FolderChangeWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderChangeWatch::ChangesAreSeenHere(int fd, dev_t device)
{
    std::lock_guard lock(mutex_);
    const auto known = seenOnDevice_.find(device);
    if (known != seenOnDevice_.end())
        return known->second;
    return seenOnDevice_[device] = IsLocalFileSystem(fd);
}

int FolderChangeWatch::Watch(int fd, dev_t device)
{
    if (fd_ < 0 || !ChangesAreSeenHere(fd, device))
        return -1;
    // The folder held, whatever its name leads to now.
    return ::inotify_add_watch(fd_, platform::ProcPathOf(fd).constData(), kChanges);
}

void FolderChangeWatch::Collect()
{
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW)
                overflowed_ = true;
            // A watch that ended (IN_IGNORED) may have been shared by two listings of one folder.
            changed_.insert(event->wd);
        }
    }
}

bool FolderChangeWatch::Unchanged(int watch)
{
    if (watch < 0 || fd_ < 0)
        return false;
    Collect();
    return !overflowed_ && !changed_.contains(watch);
}

void FolderChangeWatch::Forget(int watch)
{
    if (watch >= 0 && fd_ >= 0)
        ::inotify_rm_watch(fd_, watch);
}

} // namespace tessel::engine
