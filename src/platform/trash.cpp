#include "platform/trash.h"

#include "platform/file_name_codec.h"
#include "platform/file_operations.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr qsizetype kInfoSuffixLength = sizeof(kInfoSuffix) - 1;
// Numbered names first ("name.2.txt", "name.3.txt", ...), then random numbers; past that the trash is
// treated as full rather than searched for ever.
constexpr int kNumberedAttempts = 20;
constexpr int kAllAttempts = 100;
// A longer "extension" is just part of the name.
constexpr qsizetype kLongestExtension = 32;

struct TrashPlace
{
    QByteArray folder; // holds files/ and info/
    QByteArray topdir; // the volume's top for a volume trash; empty for the home trash
};

QByteArray ParentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray Join(const QByteArray &folder, const QByteArray &name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

QByteArray HomeTrashFolder()
{
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.isEmpty() || !data.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) {
            if (const passwd *entry = ::getpwuid(::getuid()))
                home = entry->pw_dir;
        }
        if (!home.startsWith('/'))
            return {};
        data = Join(home, QByteArrayLiteral(".local/share"));
    }
    return Join(data, QByteArrayLiteral("Trash"));
}

// The device of path, or of its nearest existing parent when it does not exist yet.
bool DeviceOfNearest(QByteArray path, dev_t &device)
{
    for (;;) {
        struct stat status;
        if (::stat(path.constData(), &status) == 0) {
            device = status.st_dev;
            return true;
        }
        if (errno != ENOENT || path == "/")
            return false;
        path = ParentOf(path);
    }
}

// A trash folder level: made private when missing, and accepted only as a folder of our own, so that
// nobody else can read what goes in or redirect it through a link. Only the user's own home trash may be
// a link they made.
int EnsurePrivateFolder(const QByteArray &path, bool followLink = false)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat status;
    if ((followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status)) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (status.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

int EnsureTrashFolders(const QByteArray &folder, bool followLink = false)
{
    if (const int error = EnsurePrivateFolder(folder, followLink))
        return error;
    for (const QByteArray &level : {QByteArray(folder + "/files"), QByteArray(folder + "/info")})
        if (const int error = EnsurePrivateFolder(level))
            return error;
    return 0;
}

// The highest folder above path's start that is still on device: where the volume is mounted.
QByteArray TopOfVolume(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray parent = ParentOf(folder);
        struct stat status;
        if (::stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

int ChooseTrash(const QByteArray &folder, dev_t device, TrashPlace &place)
{
    const QByteArray home = HomeTrashFolder();
    dev_t homeDevice = 0;
    if (!home.isEmpty() && DeviceOfNearest(home, homeDevice) && homeDevice == device) {
        if (const int error = MakeFolderPath(DecodeFileName(ParentOf(home))))
            return error;
        place = TrashPlace{home, {}};
        return EnsureTrashFolders(home, true);
    }

    const QByteArray top = TopOfVolume(folder, device);
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    // An administrator's shared trash counts only as a real, sticky folder: anyone may write there, so
    // only the sticky bit keeps users from taking each other's folders away.
    const QByteArray shared = Join(top, QByteArrayLiteral(".Trash"));
    struct stat status;
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const QByteArray mine = Join(shared, uid);
        if (EnsureTrashFolders(mine) == 0) {
            place = TrashPlace{mine, top};
            return 0;
        }
    }
    const QByteArray own = Join(top, QByteArrayLiteral(".Trash-") + uid);
    place = TrashPlace{own, top};
    return EnsureTrashFolders(own);
}

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The first length bytes of text, shortened by up to three more so that the cut does not split a UTF-8
// sequence.
QByteArray CutAtCharacter(const QByteArray &text, qsizetype length)
{
    if (length >= text.size())
        return text;
    for (int step = 0; step < 3 && length > 0 && IsContinuationByte(text[length]); ++step)
        --length;
    return text.left(length);
}

// The name in the trash for the given attempt: the original name, then "stem.N.ext"; shortened at the
// stem's end so that the info file's name still fits NAME_MAX.
QByteArray NameInTrash(const QByteArray &name, int attempt)
{
    QByteArray number;
    if (attempt > 0) {
        const quint32 value = attempt < kNumberedAttempts
                                  ? quint32(attempt + 1)
                                  : QRandomGenerator::global()->bounded(100000u, 1000000000u);
        number = '.' + QByteArray::number(value);
    }
    const qsizetype room = NAME_MAX - kInfoSuffixLength - number.size();
    const qsizetype dot = name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= kLongestExtension;
    const QByteArray stem = hasExtension ? name.left(dot) : name;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    return CutAtCharacter(stem, room - extension.size()) + number + extension;
}

// RFC 2396 escaping of a path's bytes as the info file wants it: letters, digits, "-._~" and "/" stay,
// everything else becomes %XX.
QByteArray PercentEncoded(const QByteArray &path)
{
    return path.toPercentEncoding("/");
}

QByteArray InfoText(const QByteArray &recordedPath)
{
    const time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArrayLiteral("[Trash Info]\nPath=") + PercentEncoded(recordedPath) +
           QByteArrayLiteral("\nDeletionDate=") + date + '\n';
}

int WriteAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t step = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += step;
    }
    return 0;
}

// Writes the info file under a name nobody else holds (O_EXCL reserves it). EEXIST asks for another.
int ReserveInfoFile(const QByteArray &infoPath, const QByteArray &text)
{
    const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, text);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(infoPath.constData());
    return error;
}

// rename without replacing; EEXIST when the name is taken.
int MoveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: look first; the info file already keeps other trashers off the name.
    struct stat status;
    if (::lstat(to.constData(), &status) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

int MoveToTrash(const QString &path)
{
    QByteArray bytes = EncodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const QByteArray name = bytes.mid(bytes.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == ".." || bytes == "/")
        return EINVAL;

    struct stat status;
    if (::lstat(bytes.constData(), &status) != 0)
        return errno;
    // The original place as the info file records it: the real folder, links in the parents resolved.
    char *resolved = ::realpath(ParentOf(bytes).constData(), nullptr);
    if (!resolved)
        return errno;
    const QByteArray folder(resolved);
    std::free(resolved);
    // A mounted volume's top cannot leave its mount point; rename would say so only after the info file.
    struct stat folderStatus;
    if (::stat(folder.constData(), &folderStatus) != 0)
        return errno;
    if (folderStatus.st_dev != status.st_dev)
        return EBUSY;
    const QByteArray original = Join(folder, name);

    TrashPlace place;
    if (const int error = ChooseTrash(folder, status.st_dev, place))
        return error;
    QByteArray recorded = original;
    if (!place.topdir.isEmpty())
        recorded = place.topdir == "/" ? original.mid(1) : original.mid(place.topdir.size() + 1);
    const QByteArray text = InfoText(recorded);

    int error = EEXIST;
    for (int attempt = 0; attempt < kAllAttempts && error == EEXIST; ++attempt) {
        const QByteArray trashName = NameInTrash(name, attempt);
        const QByteArray infoPath = place.folder + "/info/" + trashName + kInfoSuffix;
        error = ReserveInfoFile(infoPath, text);
        if (error != 0)
            continue;
        error = MoveWithoutReplacing(bytes, place.folder + "/files/" + trashName);
        if (error != 0)
            ::unlink(infoPath.constData());
    }
    return error;
}

bool IsTrashFolder(const QString &path)
{
    QByteArray bytes = EncodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat status;
    if (::lstat(bytes.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;

    struct stat home;
    const QByteArray homeTrash = HomeTrashFolder();
    if (!homeTrash.isEmpty() && ::stat(homeTrash.constData(), &home) == 0 && home.st_dev == status.st_dev &&
        home.st_ino == status.st_ino)
        return true;

    const QByteArray name = bytes.mid(bytes.lastIndexOf('/') + 1);
    bool trashName = name == ".Trash";
    if (name.startsWith(".Trash-") && name.size() > 7) {
        trashName = true;
        for (const char c : name.mid(7))
            trashName = trashName && c >= '0' && c <= '9';
    }
    if (!trashName)
        return false;
    // Only at the top of a volume: there the parent's parent is on another device, or is the parent.
    const QByteArray parent = ParentOf(bytes);
    struct stat above, aboveThat;
    if (::stat(parent.constData(), &above) != 0 ||
        ::stat(QByteArray(parent + "/..").constData(), &aboveThat) != 0)
        return false;
    return above.st_dev != aboveThat.st_dev || above.st_ino == aboveThat.st_ino;
}

} // namespace tessel::platform
