#include "platform/trash.h"

#include "platform/byte_paths.h"
#include "platform/file_name_codec.h"
#include "platform/file_operations.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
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

QByteArray Join(const QByteArray &folder, const QByteArray &name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

// The user's data folder, as the environment names it; the home trash is its "Trash".
QByteArray DataFolder()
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
    return data;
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
        path = ParentFolderOf(path);
    }
}

QString Shown(const QByteArray &path)
{
    return DecodeFileName(path);
}

// A level of a trash: made private when missing, and accepted only as a real folder of the user's own that
// nobody else may enter, checked on the folder opened, which is the one then used. Nobody else can read
// what goes in, or lead it elsewhere.
int OpenPrivateFolder(int parent, const QByteArray &name, const QByteArray &shownPath, FolderHandle &folder,
                      QString &reason)
{
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    const int error = OpenFolderBelow(parent, name, folder);
    if (error == ELOOP || error == ENOTDIR) {
        struct stat status;
        const bool link =
            ::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
        reason = link ? QStringLiteral("the trash folder %1 is a symbolic link").arg(Shown(shownPath))
                      : QStringLiteral("the trash folder %1 is not a folder").arg(Shown(shownPath));
        return ENOTDIR;
    }
    if (error)
        return error;
    struct stat status;
    if (::fstat(folder.fd(), &status) != 0)
        return errno;
    if (status.st_uid != ::geteuid()) {
        reason = QStringLiteral("the trash folder %1 belongs to another user").arg(Shown(shownPath));
        return EPERM;
    }
    if (status.st_mode & 077) {
        reason = QStringLiteral("the trash folder %1 is open to other users").arg(Shown(shownPath));
        return EPERM;
    }
    return 0;
}

// The highest folder above folder (held by fd) still on device: where the volume is mounted. Climbs by
// "..", which no link can redirect.
int TopOfVolume(int fd, dev_t device, FolderHandle &top)
{
    FolderHandle current(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!current.isOpen())
        return errno;
    struct stat here;
    if (::fstat(current.fd(), &here) != 0)
        return errno;
    for (int level = 0; level < 4096; ++level) {
        FolderHandle parent(::openat(current.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above;
        if (!parent.isOpen() || ::fstat(parent.fd(), &above) != 0)
            return errno;
        if (above.st_dev != device || (above.st_ino == here.st_ino && above.st_dev == here.st_dev))
            break;
        current = std::move(parent);
        here = above;
    }
    top = std::move(current);
    return 0;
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
int ReserveInfoFile(int info, const QByteArray &name, const QByteArray &text)
{
    const int fd =
        ::openat(info, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, text);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlinkat(info, name.constData(), 0);
    return error;
}

// rename without replacing, between held folders; EEXIST when the name is taken.
int MoveWithoutReplacing(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: look first; the info file already keeps other trashers off the name.
    struct stat status;
    if (::fstatat(toFolder, to.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
}

} // namespace

struct Trash::Place
{
    FolderHandle files;
    FolderHandle info;
    QByteArray top; // the volume's top for a volume trash; empty for the home trash
    QByteArray shown;
};

Trash::Trash() = default;
Trash::~Trash() = default;

TrashOutcome Trash::PlaceFor(int folder, dev_t device, Place *&place)
{
    const auto known = places_.find(device);
    if (known != places_.end()) {
        place = &known->second;
        return {};
    }
    TrashOutcome outcome;
    Place made;
    FolderHandle trash;
    const QByteArray data = DataFolder();
    dev_t homeDevice = 0;
    if (!data.isEmpty() && DeviceOfNearest(data, homeDevice) && homeDevice == device) {
        // The data folder is the user's own setting, followed as typed; the trash inside it is checked.
        FolderHandle dataFolder;
        if (int error = MakeFolderPath(DecodeFileName(data));
            error || (error = OpenFolderAsTyped(DecodeFileName(data), dataFolder)))
            return {error, {}};
        made.shown = Join(data, "Trash");
        outcome.error = OpenPrivateFolder(dataFolder.fd(), "Trash", made.shown, trash, outcome.reason);
    } else {
        FolderHandle top;
        if (const int error = TopOfVolume(folder, device, top))
            return {error, {}};
        made.top = CurrentPathOf(top.fd());
        const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
        // An administrator's shared trash counts only as a real, sticky folder of root's: anyone may write
        // there, so only the sticky bit keeps users from taking each other's folders away, and only root's
        // ownership keeps its owner from reading them.
        FolderHandle shared;
        struct stat status;
        if (OpenFolderBelow(top.fd(), QByteArrayLiteral(".Trash"), shared) == 0 &&
            ::fstat(shared.fd(), &status) == 0 && (status.st_mode & S_ISVTX) && status.st_uid == 0) {
            made.shown = Join(Join(made.top, ".Trash"), uid);
            QString passedOver;
            if (OpenPrivateFolder(shared.fd(), uid, made.shown, trash, passedOver) != 0)
                trash = FolderHandle();
        }
        if (!trash.isOpen()) {
            made.shown = Join(made.top, ".Trash-" + uid);
            outcome.error = OpenPrivateFolder(top.fd(), ".Trash-" + uid, made.shown, trash, outcome.reason);
        }
    }
    if (outcome.error == 0)
        outcome.error =
            OpenPrivateFolder(trash.fd(), "files", made.shown + "/files", made.files, outcome.reason);
    if (outcome.error == 0)
        outcome.error =
            OpenPrivateFolder(trash.fd(), "info", made.shown + "/info", made.info, outcome.reason);
    if (outcome.error != 0)
        return outcome;
    place = &places_.emplace(device, std::move(made)).first->second;
    return {};
}

TrashOutcome Trash::MoveToTrash(int folder, const QString &nameText, const QString &shownFolder)
{
    const QByteArray name = EncodeFileName(nameText);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return {EINVAL, {}};
    struct stat status, folderStatus;
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno, {}};
    if (::fstat(folder, &folderStatus) != 0)
        return {errno, {}};
    // A mounted volume's top cannot leave its mount point; rename would say so only after the info file.
    if (folderStatus.st_dev != status.st_dev)
        return {EBUSY, {}};

    Place *place = nullptr;
    if (TrashOutcome refused = PlaceFor(folder, status.st_dev, place); refused.error)
        return refused;
    // The original place as the info file records it: where the folder is now, links resolved.
    QByteArray original = CurrentPathOf(folder);
    if (original.isEmpty())
        original = EncodeFileName(shownFolder);
    original = Join(original, name);
    QByteArray recorded = original;
    if (!place->top.isEmpty()) {
        if (place->top == "/")
            recorded = original.mid(1);
        else if (original.startsWith(QByteArray(place->top + '/')))
            recorded = original.mid(place->top.size() + 1);
    }
    const QByteArray text = InfoText(recorded);

    int error = EEXIST;
    for (int attempt = 0; attempt < kAllAttempts && error == EEXIST; ++attempt) {
        const QByteArray trashName = NameInTrash(name, attempt);
        const QByteArray infoName = trashName + kInfoSuffix;
        error = ReserveInfoFile(place->info.fd(), infoName, text);
        if (error != 0)
            continue;
        error = MoveWithoutReplacing(folder, name, place->files.fd(), trashName);
        if (error != 0)
            ::unlinkat(place->info.fd(), infoName.constData(), 0);
    }
    if (error == EXDEV)
        return {error,
                QStringLiteral("the trash %1 is on another mount of the drive").arg(Shown(place->shown))};
    return {error, {}};
}

bool Trash::IsTrashFolder(int parent, const QString &nameText, const FileStatus &status)
{
    if (status.kind != EntryKind::Folder)
        return false;
    struct stat home;
    const QByteArray homeTrash = Join(DataFolder(), "Trash");
    if (!DataFolder().isEmpty() && ::stat(homeTrash.constData(), &home) == 0 &&
        home.st_dev == status.device && home.st_ino == status.inode)
        return true;

    const QByteArray name = EncodeFileName(nameText);
    bool trashName = name == ".Trash";
    if (name.startsWith(".Trash-") && name.size() > 7) {
        trashName = true;
        for (const char c : name.mid(7))
            trashName = trashName && c >= '0' && c <= '9';
    }
    if (!trashName)
        return false;
    // Only at the top of a volume: there the parent's parent is on another device, or is the parent.
    struct stat above, aboveThat;
    if (::fstat(parent, &above) != 0 || ::fstatat(parent, "..", &aboveThat, 0) != 0)
        return false;
    return above.st_dev != aboveThat.st_dev || above.st_ino == aboveThat.st_ino;
}

namespace {

int OpenParentOf(const QString &path, FolderHandle &parent, QByteArray &name, QByteArray &folder)
{
    const QByteArray bytes = WithoutTrailingSlashes(EncodeFileName(path));
    name = LastNameOf(bytes);
    if (name.isEmpty() || name == "." || name == ".." || bytes == "/")
        return EINVAL;
    folder = ParentFolderOf(bytes);
    return OpenFolderAsTyped(DecodeFileName(folder), parent);
}

} // namespace

int MoveToTrash(const QString &path, QString *reason)
{
    FolderHandle parent;
    QByteArray name, folder;
    if (const int error = OpenParentOf(path, parent, name, folder))
        return error;
    Trash trash;
    const TrashOutcome outcome = trash.MoveToTrash(parent.fd(), DecodeFileName(name), DecodeFileName(folder));
    if (reason)
        *reason = outcome.reason;
    return outcome.error;
}

bool IsTrashFolder(const QString &path)
{
    FolderHandle parent;
    QByteArray name, folder;
    if (OpenParentOf(path, parent, name, folder) != 0)
        return false;
    const auto status = StatAt(parent.fd(), DecodeFileName(name));
    return status && Trash().IsTrashFolder(parent.fd(), DecodeFileName(name), *status);
}

} // namespace tessel::platform
