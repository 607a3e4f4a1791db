/*
 * Turns a folder tree into a map from relative path to a line of text holding mode, owner, size,
 * time and a content hash, so two trees can be compared for equality. Walk lists entries with
 * lstat and never follows links; Snapshot, TrashSnapshot and AnyFileHolds all build on it.
 * TrashSnapshot keys a trash folder's files by the original path recorded in their .trashinfo, and
 * Difference prints what separates two snapshots.
 */
#include "support/tree_snapshot.h"

#include "platform/file_name_codec.h"

#include <QCryptographicHash>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel::test {
namespace {

// Seconds and nanoseconds as separate numbers, for example 1700000000 s and 5000 ns give
// "1700000000.5000"; the fraction is not zero-padded, so the text is only good for comparing.
QByteArray TimeText(const timespec &time)
{
    return QByteArray::number(qint64(time.tv_sec)) + '.' + QByteArray::number(qint64(time.tv_nsec));
}

// The raw bytes are decoded into a name QFile can open; a file that cannot be opened reads as
// "unreadable", so it still differs from an empty file.
QByteArray Content(const QByteArray &path)
{
    QFile file(platform::DecodeFileName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// Calls visit(relative path, status) for everything below root, folders before what they hold.
template <typename Visit>
void Walk(const QByteArray &root, Visit visit)
{
    // A stack of relative paths, each starting with '/' (the empty path is root itself), so root
    // plus path is always the full path.
    std::vector<QByteArray> pending{QByteArray()};
    while (!pending.empty()) {
        const QByteArray relative = pending.back();
        pending.pop_back();
        DIR *dir = ::opendir(QByteArray(root + relative).constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = relative + '/' + name;
            struct stat info;
            if (::lstat(QByteArray(root + path).constData(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode))
                pending.push_back(path);
            // The folder is pushed before it is visited, so its own entry is reported before
            // anything inside it is read.
            visit(path, info);
        }
        ::closedir(dir);
    }
}

} // namespace

TreeSnapshot Snapshot(const QByteArray &root, SnapshotOptions options)
{
    TreeSnapshot result;
    Walk(root, [&](const QByteArray &path, const struct stat &info) {
        // Every entry starts with its mode in octal and its owner ids; folders add their time only
        // when folderTimes asks for it.
        QByteArray &text = result[path];
        text = QByteArray::number(info.st_mode, 8) + ' ' + QByteArray::number(info.st_uid) + ':' +
               QByteArray::number(info.st_gid);
        if (S_ISDIR(info.st_mode)) {
            if (options.folderTimes)
                text += ' ' + TimeText(info.st_mtim);
            return;
        }
        // Every entry that is not a folder carries its size and its time to the nanosecond, so a
        // copy that loses precision shows as changed.
        text += ' ' + QByteArray::number(qint64(info.st_size)) + ' ' + TimeText(info.st_mtim) + ' ';
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(QByteArray(root + path).constData(), target, sizeof target);
            text += QByteArray(target, length < 0 ? 0 : qsizetype(length));
        } else if (S_ISREG(info.st_mode)) {
            QByteArray data = Content(root + path);
            // A trash info file keeps only its mode, dropping owner, size, time and link count,
            // and its hash covers the bytes before DeletionDate=; if that key is missing, indexOf
            // gives -1 and left keeps the whole text.
            if (options.trashInfo && path.endsWith(".trashinfo")) {
                // When it was deleted differs from run to run; where it came from must not.
                data = data.left(data.indexOf("DeletionDate="));
                text = QByteArray::number(info.st_mode, 8) + ' ';
            } else {
                text += QByteArray::number(qint64(info.st_nlink)) + " names "; // hard links made alike
            }
            text += QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        }
    });
    return result;
}

// Each .trashinfo is matched to its entry in files by dropping the suffix (sizeof counts the
// terminating zero, hence the minus one). Items trashed from the same Path share one key, joined
// by " and ", and a missing Path or entry is written out in its place.
TreeSnapshot TrashSnapshot(const QByteArray &trash)
{
    const TreeSnapshot files = Snapshot(trash + "/files");
    TreeSnapshot result;
    Walk(trash + "/info", [&](const QByteArray &path, const struct stat &) {
        if (!path.endsWith(".trashinfo"))
            return;
        QByteArray original = "<no Path>";
        for (const QByteArray &line : Content(trash + "/info" + path).split('\n'))
            if (line.startsWith("Path="))
                original = line.mid(5);
        const auto entry = files.find(path.chopped(int(sizeof(".trashinfo")) - 1));
        QByteArray &text = result[original];
        if (!text.isEmpty())
            text += " and ";
        text += entry == files.end() ? QByteArray("<no entry>") : entry->second;
    });
    return result;
}

// Lists paths only in first, paths whose texts differ (with both texts), then paths only in
// second; an empty result means the snapshots agree.
std::string Difference(const TreeSnapshot &first, const TreeSnapshot &second)
{
    std::string lines;
    for (const auto &[path, text] : first) {
        const auto other = second.find(path);
        if (other == second.end())
            lines += "only first:  " + path.toStdString() + "\n";
        else if (other->second != text)
            lines += "changed:     " + path.toStdString() + " " + text.toStdString() + " / " +
                     other->second.toStdString() + "\n";
    }
    for (const auto &[path, text] : second)
        if (!first.count(path))
            lines += "only second: " + path.toStdString() + "\n";
    return lines;
}

// Once one file matches, the || stops reading further contents, but the walk still lists the rest
// of the tree.
bool AnyFileHolds(const QByteArray &root, const QByteArray &marker)
{
    bool found = false;
    Walk(root, [&](const QByteArray &path, const struct stat &info) {
        found = found || (S_ISREG(info.st_mode) && Content(root + path).contains(marker));
    });
    return found;
}

} // namespace tessel::test
