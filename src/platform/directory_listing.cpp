/*
 * Lists a folder by calling getdents64 on an open folder descriptor, rewound first, skipping "."
 * and "..". Kind and inode come from the kernel record when the caller asks for no more and the
 * file system reports a type; otherwise fstatat supplies the full status. The path overload opens
 * the folder and lists through its descriptor. Both return 0 or an errno value.
 */
#include "platform/directory_listing.h"

#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "platform/folder_handle.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessel::platform {

FileStatus StatusOf(const struct stat &info); // file_status.cpp

namespace {

// The kernel's record of one entry as getdents64 returns it.
struct KernelEntry
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

std::optional<EntryKind> KindOfDirectoryType(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::Other;
    default:
        return std::nullopt; // the file system does not say: ask fstatat
    }
}

bool IsDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

int ListDirectory(int fd, const QString &shownPath, ListDetail detail, std::vector<DirectoryEntry> &entries)
{
    entries.clear();
    // An injected fault for this path is returned before the descriptor is touched.
    if (const int injected = InjectedListFault(shownPath))
        return injected;
    // The descriptor itself is read, without a directory stream of its own: no allocation and no second
    // open per folder.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    // Each call fills up to 32 KiB of variable-length records; the loop calls again until
    // getdents64 returns 0 at the folder's end, retrying on EINTR.
    alignas(KernelEntry) char buffer[32768];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // On another error, entries read so far stay in the vector.
            return errno;
        }
        if (got == 0)
            return 0;
        for (long at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const KernelEntry *>(buffer + at);
            // The step to the next record is taken before any skip, so a skipped name still
            // advances.
            at += entry->d_reclen;
            if (IsDotOrDotDot(entry->d_name))
                continue;
            DirectoryEntry item;
            const auto kind = KindOfDirectoryType(entry->d_type);
            if (detail == ListDetail::FullStatus || !kind) {
                struct stat info;
                // AT_SYMLINK_NOFOLLOW makes a link report itself rather than its target, matching
                // DT_LNK from the other path.
                if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // removed since it was listed
                item.status = StatusOf(info);
            } else {
                // Only kind and inode are filled; the rest of the status keeps its defaults.
                item.status.kind = *kind;
                item.status.inode = ino_t(entry->d_ino);
            }
            item.name = DecodeFileName(entry->d_name, qsizetype(std::strlen(entry->d_name)));
            entries.push_back(std::move(item));
        }
    }
}

int ListDirectory(const QString &folder, ListDetail detail, std::vector<DirectoryEntry> &entries)
{
    entries.clear();
    FolderHandle handle;
    if (const int error = OpenFolderAsTyped(folder, handle))
        return error;
    // The folder as typed is also the shown path used for fault injection.
    return ListDirectory(handle.fd(), folder, detail, entries);
}

} // namespace tessel::platform
