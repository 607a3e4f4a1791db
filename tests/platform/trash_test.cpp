/*
 * Checks that moving an entry to the trash puts it either in the home trash under XDG_DATA_HOME or
 * in a trash at the top of a separately mounted volume, with an info file whose Path= line is
 * enough for a file manager to restore it. The Trash fixture gives each test a fresh work folder
 * and deletes the data folder, so the trash must create what it needs. VolumeTrash adds a tmpfs
 * mounted inside the work folder and skips when it cannot mount one. The helpers work on raw byte
 * paths so that names which are not UTF-8 survive. Name turns those bytes into the QString that
 * MoveToTrash and IsTrashFolder take.
 */
#include "platform/file_name_codec.h"
#include "platform/trash.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

// Built straight from XDG_DATA_HOME as bytes, with no check that the variable is set.
QByteArray HomeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// Returns 0 or -1 with errno; many preparation steps ignore the result because the folder may
// already exist.
int MkDir(const QByteArray &path, mode_t mode)
{
    return ::mkdir(path.constData(), mode);
}

int MakeLink(const QByteArray &target, const QByteArray &link)
{
    return ::symlink(target.constData(), link.constData());
}

// Goes through the file name codec so that bytes which are not UTF-8 still reach MoveToTrash as
// the same path.
QString Name(const QByteArray &path)
{
    return DecodeFileName(path);
}

// An ASSERT inside this void helper ends only the helper, not the calling test; the file is
// created or truncated with mode 0644.
void WriteBytes(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString() << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

// Gives "<missing>" when the file cannot be opened, so a vanished file never compares equal to
// empty content. Reads in 4096-byte pieces until read returns 0 or an error.
QByteArray ReadBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return QByteArrayLiteral("<missing>");
    QByteArray content;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// lstat, so a link counts as existing even when its target does not.
bool Exists(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

// Sorted so that comparisons with expected vectors do not depend on readdir order; a folder that
// cannot be opened gives an empty list.
std::vector<QByteArray> Names(const QByteArray &folder)
{
    std::vector<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Resolves links in the temporary folder's path, so that work equals the resolved path it is
// compared against in the Path= lines; gives an empty array when realpath fails.
QByteArray RealPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    const QByteArray result = resolved ? QByteArray(resolved) : QByteArray();
    std::free(resolved);
    return result;
}

// The decoder flags an error for any invalid sequence anywhere in the bytes.
bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// What a file manager does to restore: reads Path= (relative to the volume's top for a volume trash),
// undoes the escaping and moves the entry back, then drops the info file.
int RestoreAsAFileManagerWould(const QByteArray &trash, const QByteArray &nameInTrash, const QByteArray &top)
{
    // If several Path= lines appear, the last one wins; the value is percent-decoded into raw
    // bytes.
    QByteArray path;
    for (const QByteArray &line : ReadBytes(trash + "/info/" + nameInTrash + ".trashinfo").split('\n')) {
        if (line.startsWith("Path="))
            path = QByteArray::fromPercentEncoding(line.mid(5));
    }
    // An info file that is missing or has no Path= line cannot be restored.
    if (path.isEmpty())
        return EINVAL;
    // A volume trash stores Path= relative to the volume's top: for example "sub/a%20b%FF.txt"
    // with top work/vol restores to work/vol/sub/a b\xff.txt.
    if (!path.startsWith('/'))
        path = top + '/' + path;
    const QByteArray inTrash = trash + "/files/" + nameInTrash;
    const QByteArray info = trash + "/info/" + nameInTrash + ".trashinfo";
    // The entry is moved back first, and the info file is removed only after that succeeds.
    if (::rename(inTrash.constData(), path.constData()) != 0)
        return errno;
    return ::unlink(info.constData()) == 0 ? 0 : errno;
}

// The info file of one trashed entry, with its date checked and taken out: the date is written in local
// time, at the moment of the move.
QByteArray InfoWithoutDate(const QByteArray &trash, const QByteArray &nameInTrash, const QDateTime &before)
{
    QByteArray info = ReadBytes(trash + "/info/" + nameInTrash + ".trashinfo");
    const qsizetype at = info.indexOf("DeletionDate=");
    if (at < 0)
        return info;
    // 13 is the length of "DeletionDate=" and 19 the length of a yyyy-MM-ddTHH:mm:ss value.
    const QByteArray date = info.mid(at + 13, 19);
    // The format has no zone, so the value is read as local time and compared with local clock
    // readings.
    const QDateTime when =
        QDateTime::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    EXPECT_TRUE(when.isValid()) << date.toStdString();
    // One second of slack on each side, because the stored date drops fractions of a second.
    EXPECT_GE(when.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(when.toSecsSinceEpoch(), QDateTime::currentDateTime().toSecsSinceEpoch() + 1);
    // Splices a fixed placeholder in place of the date so that the rest of the info text can be
    // compared exactly.
    return info.left(at) + "DeletionDate=<date>" + info.mid(at + 13 + 19);
}

// A small tmpfs of its own: another file system, whose top is the mount point. Needs root.
class Volume
{
public:
    // The mount point is created first, ignoring the result. error_ stays empty only when a 1 MiB
    // tmpfs was actually mounted.
    explicit Volume(const QByteArray &mountPoint)
        : mountPoint_(mountPoint)
    {
        MkDir(mountPoint, 0755);
        if (::geteuid() != 0)
            error_ = "mounting a small tmpfs needs root";
        else if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
            error_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    ~Volume()
    {
        // Unmounts only what this object mounted; MNT_DETACH detaches the mount even when
        // something still uses it.
        if (error_.empty())
            ::umount2(mountPoint_.constData(), MNT_DETACH);
    }
    // A non-empty text makes the fixture skip the test.
    const std::string &error() const { return error_; }

private:
    QByteArray mountPoint_;
    std::string error_;
};

class Trash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No data folder at all, as on a fresh account: the trash makes what it needs.
        std::filesystem::remove_all(std::string(qgetenv("XDG_DATA_HOME").constData()));
        ASSERT_TRUE(dir.isValid());
        // work is the encoded path with every link resolved, so it matches the absolute path that
        // Path= lines hold.
        work = RealPath(EncodeFileName(dir.path()));
        // The accepted bytes are letters, digits and /-._~, which percent-encoding leaves as they
        // are, so expected Path= lines can contain work unescaped.
        for (const char c : work)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._~", c))
                << "the expected Path= lines below take the folder as it stands";
    }
    // Runs std::filesystem on byte paths, so names that are not UTF-8 are removed too.
    void TearDown() override
    {
        // Names that are not UTF-8 are beyond Qt's own removal.
        std::filesystem::remove_all(std::string(work.constData()));
        std::filesystem::remove_all(std::string(qgetenv("XDG_DATA_HOME").constData()));
    }
    // Joins a name below the work folder as raw bytes.
    QByteArray At(const QByteArray &name) const { return work + '/' + name; }

    QTemporaryDir dir;
    QByteArray work;
};

// One trashed name with the name it gets in files/ and the escaped end of its Path= line.
struct HomeCase
{
    const char *what;
    QByteArray name;
    QByteArray expectedNameInTrash;
    QByteArray expectedPathLineEnd; // after the work folder
};

TEST_F(Trash, HomeTrashTakesEveryNameAndAFileManagerCanRestoreIt)
{
    // 251 + 4 = 255 bytes. In the trash the name shrinks to 241 + 4 = 245 bytes, so that adding
    // ".trashinfo" (10 bytes) gives exactly 255.
    const QByteArray longPlain = QByteArray(251, 'n') + ".txt";
    QByteArray longUtf8;
    for (int i = 0; i < 125; ++i)
        longUtf8 += "\xc3\xa9"; // é, two bytes
    // 125 × 2 + 5 = 255 bytes. Keeping 240 bytes ends on a whole character (120 of them), so the
    // trash name is 244 bytes, not 245, because 241 bytes would split one.
    longUtf8 += "x.txt";        // 255 bytes in all
    // Without a dot there is no extension to keep, so plain truncation to 245 bytes gives an info
    // name of 255.
    const QByteArray longUndecodable(255, '\xff');
    // In the second case the trash name keeps the raw bytes, while Path= escapes the space as %20,
    // % as %25, é as %C3%A9, 0xFF as %FF and # as %23.
    const HomeCase cases[] = {
        {"plain name", "report.txt", "report.txt", "/report.txt"},
        {"blanks, odd characters and bytes that are not UTF-8", "a b%\xc3\xa9\xff#.txt",
         "a b%\xc3\xa9\xff#.txt", "/a%20b%25%C3%A9%FF%23.txt"},
        {"255 bytes, shortened in the middle, extension kept", longPlain, QByteArray(241, 'n') + ".txt",
         "/" + longPlain},
        {"255 bytes of two-byte characters, never split", longUtf8, longUtf8.left(240) + ".txt",
         "/" + QByteArray("%C3%A9").repeated(125) + "x.txt"},
        {"255 undecodable bytes", longUndecodable, longUndecodable.left(245),
         "/" + QByteArray("%FF").repeated(255)},
    };
    for (const HomeCase &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(At(c.name), "content of " + c.name);
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_EQ(MoveToTrash(Name(At(c.name))), 0);
        EXPECT_FALSE(Exists(At(c.name)));

        EXPECT_EQ(Names(HomeTrash() + "/files"), std::vector<QByteArray>{c.expectedNameInTrash});
        EXPECT_EQ(Names(HomeTrash() + "/info"),
                  std::vector<QByteArray>{c.expectedNameInTrash + ".trashinfo"});
        // Shortening must leave a name valid UTF-8 exactly when the original name was.
        EXPECT_EQ(IsValidUtf8(c.expectedNameInTrash), IsValidUtf8(c.name));
        EXPECT_EQ(InfoWithoutDate(HomeTrash(), c.expectedNameInTrash, before),
                  "[Trash Info]\nPath=" + work + c.expectedPathLineEnd + "\nDeletionDate=<date>\n");

        // The top is empty because Path= in the home trash is absolute.
        ASSERT_EQ(RestoreAsAFileManagerWould(HomeTrash(), c.expectedNameInTrash, {}), 0);
        EXPECT_EQ(ReadBytes(At(c.name)), "content of " + c.name);
        // files/ must be empty again so that the next case's Names check sees only its own entry.
        EXPECT_TRUE(Names(HomeTrash() + "/files").empty());
    }
    // What the trash made is private to the user.
    struct stat status;
    ASSERT_EQ(::stat(HomeTrash().constData(), &status), 0);
    // Only the permission bits are compared; the trash the code created must be 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(Trash, FoldersGoWholeAndLinksGoAsLinks)
{
    ASSERT_EQ(MkDir(At("Folder"), 0755), 0);
    ASSERT_EQ(MkDir(At("Folder/Inner"), 0755), 0);
    WriteBytes(At("Folder/Inner/deep.txt"), "deep");
    WriteBytes(At("target.txt"), "pointed at");
    // A relative link whose target stays behind in the work folder.
    ASSERT_EQ(::symlink("target.txt", At("link").constData()), 0);

    ASSERT_EQ(MoveToTrash(Name(At("Folder"))), 0);
    ASSERT_EQ(MoveToTrash(Name(At("link"))), 0);
    // Only the link's target remains; the folder left with everything inside it.
    EXPECT_EQ(Names(work), std::vector<QByteArray>{"target.txt"});
    EXPECT_EQ(ReadBytes(At("target.txt")), "pointed at");
    EXPECT_EQ(ReadBytes(HomeTrash() + "/files/Folder/Inner/deep.txt"), "deep");
    char target[64] = {};
    // 10 is the length of "target.txt": the link itself was moved, not the file it points to.
    EXPECT_EQ(::readlink(QByteArray(HomeTrash() + "/files/link").constData(), target, sizeof target - 1), 10);
    EXPECT_STREQ(target, "target.txt");
    // A trailing slash names the same folder.
    ASSERT_EQ(MkDir(At("Second"), 0755), 0);
    // The info file is named "Second.trashinfo", not after an empty last component.
    EXPECT_EQ(MoveToTrash(Name(At("Second/"))), 0);
    EXPECT_EQ(Names(HomeTrash() + "/info"),
              (std::vector<QByteArray>{"Folder.trashinfo", "Second.trashinfo", "link.trashinfo"}));
}

TEST_F(Trash, ATrashThatIsALinkOrOpenToOthersIsRefusedWithItsReason)
{
    ASSERT_EQ(MkDir(At("elsewhere"), 0700), 0);
    ASSERT_EQ(MkDir(qgetenv("XDG_DATA_HOME"), 0700), 0);
    // The home trash is made a link to a folder inside work, so the test can check that nothing
    // went through it.
    ASSERT_EQ(MakeLink(At("elsewhere"), HomeTrash()), 0);
    WriteBytes(At("doomed.txt"), "doomed");
    QString reason;
    // The error number comes back together with a readable reason naming the trash folder.
    EXPECT_EQ(MoveToTrash(Name(At("doomed.txt")), &reason), ENOTDIR);
    EXPECT_EQ(reason, QStringLiteral("the trash folder ") + Name(HomeTrash()) +
                          QStringLiteral(" is a symbolic link"));
    EXPECT_EQ(ReadBytes(At("doomed.txt")), "doomed");
    EXPECT_TRUE(Names(At("elsewhere")).empty());

    ASSERT_EQ(::unlink(HomeTrash().constData()), 0);
    // A real folder with mode 0755 is refused with EPERM instead.
    ASSERT_EQ(MkDir(HomeTrash(), 0755), 0);
    EXPECT_EQ(MoveToTrash(Name(At("doomed.txt")), &reason), EPERM);
    EXPECT_EQ(reason, QStringLiteral("the trash folder ") + Name(HomeTrash()) +
                          QStringLiteral(" is open to other users"));
    EXPECT_EQ(ReadBytes(At("doomed.txt")), "doomed");
}

TEST_F(Trash, NamesAlreadyInTheTrashAreNeverReplaced)
{
    // 250 + 5 = 255 bytes.
    const QByteArray longName = QByteArray(250, 'L') + ".jpeg";
    for (const char *content : {"first", "second", "third"}) {
        WriteBytes(At("same.txt"), content);
        ASSERT_EQ(MoveToTrash(Name(At("same.txt"))), 0);
        WriteBytes(At(longName), content);
        ASSERT_EQ(MoveToTrash(Name(At(longName))), 0);
    }
    // An entry in files/ without its info file (left by another program) still holds its name.
    WriteBytes(HomeTrash() + "/files/orphan", "orphan");
    WriteBytes(At("orphan"), "mine");
    // This name still counts as taken by that entry.
    ASSERT_EQ(MoveToTrash(Name(At("orphan"))), 0);

    const QByteArray files = HomeTrash() + "/files/";
    EXPECT_EQ(ReadBytes(files + "same.txt"), "first");
    // Numbering starts at 2 and is placed before the extension.
    EXPECT_EQ(ReadBytes(files + "same.2.txt"), "second");
    EXPECT_EQ(ReadBytes(files + "same.3.txt"), "third");
    EXPECT_EQ(ReadBytes(files + QByteArray(240, 'L') + ".jpeg"), "first");
    // The stem loses 2 more bytes to make room for ".2", so the name stays 245 bytes: 238 + 7.
    EXPECT_EQ(ReadBytes(files + QByteArray(238, 'L') + ".2.jpeg"), "second");
    EXPECT_EQ(ReadBytes(files + QByteArray(238, 'L') + ".3.jpeg"), "third");
    EXPECT_EQ(ReadBytes(files + "orphan"), "orphan");
    EXPECT_EQ(ReadBytes(files + "orphan.2"), "mine");
    // Seven: three for same.txt, three for the long name and one for orphan.2; the planted orphan
    // has none.
    EXPECT_EQ(Names(HomeTrash() + "/info").size(), 7u);
    for (const QByteArray &info : Names(HomeTrash() + "/info"))
        EXPECT_LE(info.size(), NAME_MAX);
}

struct RefusalCase
{
    const char *what;
    // Builds a broken trash at trash; outside is the folder any link points to.
    std::function<void(const QByteArray &trash, const QByteArray &outside)> prepare;
    int error;
    // These flags let the loop skip cases that cannot occur for the current user.
    bool needsRoot = false; // root passes every permission check
    bool needsNonRoot = false;
};

TEST_F(Trash, AnUnusableTrashIsAnErrorAndTheFileStays)
{
    const RefusalCase cases[] = {
        {"the trash is a file", [](const QByteArray &trash, const QByteArray &) { WriteBytes(trash, "x"); },
         ENOTDIR},
        {"info is a link elsewhere",
         [](const QByteArray &trash, const QByteArray &outside) {
             MkDir(trash, 0700);
             MkDir(trash + "/files", 0700);
             MakeLink(outside, trash + "/info");
         },
         ENOTDIR},
        {"files is a link elsewhere",
         [](const QByteArray &trash, const QByteArray &outside) {
             MkDir(trash, 0700);
             MkDir(trash + "/info", 0700);
             MakeLink(outside, trash + "/files");
         },
         ENOTDIR},
        {"files belongs to someone else",
         [](const QByteArray &trash, const QByteArray &) {
             MkDir(trash, 0700);
             MkDir(trash + "/files", 0700);
             // Changing the owner to an unused ID works only as root, hence needsRoot.
             ASSERT_EQ(::chown(QByteArray(trash + "/files").constData(), 12345, 12345), 0);
         },
         EPERM, true},
        {"info cannot be written",
         [](const QByteArray &trash, const QByteArray &) {
             MkDir(trash, 0700);
             MkDir(trash + "/files", 0700);
             // Mode 0500 stops only non-root users, hence needsNonRoot.
             MkDir(trash + "/info", 0500);
         },
         EACCES, false, true},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.needsRoot && ::geteuid() != 0) || (c.needsNonRoot && ::geteuid() == 0))
            continue;
        // Each case starts with no trash at all, then rebuilds the data folder with mode 0700.
        std::filesystem::remove_all(std::string(HomeTrash().constData()));
        MkDir(qgetenv("XDG_DATA_HOME"), 0700);
        const QByteArray outside = At("outside");
        MkDir(outside, 0700);
        c.prepare(HomeTrash(), outside);
        WriteBytes(At("stays.txt"), "stays");

        EXPECT_EQ(MoveToTrash(Name(At("stays.txt"))), c.error);
        EXPECT_EQ(ReadBytes(At("stays.txt")), "stays");
        // Nothing may have been written through a link into outside.
        EXPECT_TRUE(Names(outside).empty());
        // A refusal must leave no info file behind.
        EXPECT_TRUE(Names(HomeTrash() + "/info").empty());
        ::chmod(QByteArray(HomeTrash() + "/info").constData(), 0700);
        std::filesystem::remove_all(std::string(outside.constData()));
    }
}

TEST_F(Trash, AFailedMoveTakesItsInfoFileBack)
{
    // The folder that holds the trash cannot go into it: the info file was already written by then.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    WriteBytes(At("first.txt"), "1");
    ASSERT_EQ(MoveToTrash(Name(At("first.txt"))), 0);
    // The data folder holds the trash, so it cannot be moved into it. Its info file was already
    // written by the time of the failure and must be removed, leaving only first.txt's.
    EXPECT_EQ(MoveToTrash(Name(data)), EINVAL);
    EXPECT_TRUE(Exists(HomeTrash() + "/files/first.txt"));
    EXPECT_EQ(Names(HomeTrash() + "/info"), std::vector<QByteArray>{"first.txt.trashinfo"});

    // A missing entry and a missing parent folder both give ENOENT.
    EXPECT_EQ(MoveToTrash(Name(At("missing"))), ENOENT);
    EXPECT_EQ(MoveToTrash(Name(At("no/such/folder/file"))), ENOENT);
    EXPECT_EQ(MoveToTrash(QStringLiteral("/")), EINVAL);
    // The root and a path ending in ".." are both refused with EINVAL.
    EXPECT_EQ(MoveToTrash(Name(work + "/..")), EINVAL);
}

class VolumeTrash : public Trash
{
protected:
    void SetUp() override
    {
        Trash::SetUp();
        // The tmpfs is mounted at work/vol; when mounting fails, the whole test is skipped.
        volume = std::make_unique<Volume>(At("vol"));
        if (!volume->error().empty())
            GTEST_SKIP() << volume->error();
        // sub is created after mounting, so it lives on the tmpfs.
        ASSERT_EQ(MkDir(At("vol/sub"), 0755), 0);
    }
    void TearDown() override
    {
        // Unmounting first means the base teardown removes only the empty mount point, not the
        // files inside the tmpfs.
        volume.reset();
        Trash::TearDown();
    }
    // The real user ID in decimal, the suffix of .Trash-<uid> and .Trash/<uid>.
    QByteArray Uid() const { return QByteArray::number(::getuid()); }

    std::unique_ptr<Volume> volume;
};

TEST_F(VolumeTrash, GoesToTheVolumesOwnTrashWithAPathFromItsTop)
{
    WriteBytes(At("vol/sub/a b\xff.txt"), "on the volume");
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(MoveToTrash(Name(At("vol/sub/a b\xff.txt"))), 0);

    // The per-user trash sits at the volume's top, not in the home trash.
    const QByteArray trash = At("vol/.Trash-" + Uid());
    EXPECT_EQ(ReadBytes(trash + "/files/a b\xff.txt"), "on the volume");
    // Path= is relative to the volume's top and escaped like the home trash's lines.
    EXPECT_EQ(InfoWithoutDate(trash, "a b\xff.txt", before),
              "[Trash Info]\nPath=sub/a%20b%FF.txt\nDeletionDate=<date>\n");
    struct stat status;
    ASSERT_EQ(::lstat(trash.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Created lazily, the home trash must not appear for an entry on another file system.
    EXPECT_FALSE(Exists(HomeTrash())); // the home trash is for the home file system only

    // The relative Path= is joined to the mount point to restore the entry.
    ASSERT_EQ(RestoreAsAFileManagerWould(trash, "a b\xff.txt", At("vol")), 0);
    EXPECT_EQ(ReadBytes(At("vol/sub/a b\xff.txt")), "on the volume");

    // The volume's top itself cannot go.
    EXPECT_EQ(MoveToTrash(Name(At("vol"))), EBUSY);
}

TEST_F(VolumeTrash, SharedTrashOnlyWhenStickyAndOursOnlyWhenReal)
{
    struct Case
    {
        const char *what;
        // A value of 0 means no shared .Trash is created.
        mode_t sharedMode; // 0: no shared .Trash
        bool ownTrashIsALink;
        int error;
        // "vol/" + trashUsed + uid, for example ".Trash/" gives vol/.Trash/<uid> and ".Trash-"
        // gives vol/.Trash-<uid>.
        const char *trashUsed; // below vol/, with UID appended
        uid_t sharedOwner = 0;
    } cases[] = {
        {"a sticky shared trash takes a folder per user", 01777, false, 0, ".Trash/"},
        {"a shared trash without the sticky bit is passed over", 0777, false, 0, ".Trash-"},
        // Its owner could read, hide or replace what others put there.
        {"a sticky shared trash another user made is passed over", 01777, false, 0, ".Trash-", 65534},
        {"no shared trash", 0, false, 0, ".Trash-"},
        {"our own trash a link elsewhere is refused", 0, true, ENOTDIR, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with neither trash and an empty outside folder.
        std::filesystem::remove_all(std::string(At("vol/.Trash").constData()));
        std::filesystem::remove_all(std::string(At("vol/.Trash-" + Uid()).constData()));
        const QByteArray outside = At("outside");
        std::filesystem::remove_all(std::string(outside.constData()));
        MkDir(outside, 0700);
        if (c.sharedMode) {
            // Created as 0700, then chowned, then chmodded, so that the final mode is exactly
            // sharedMode.
            ASSERT_EQ(MkDir(At("vol/.Trash"), 0700), 0);
            ASSERT_EQ(::chown(At("vol/.Trash").constData(), c.sharedOwner, c.sharedOwner), 0);
            ASSERT_EQ(::chmod(At("vol/.Trash").constData(), c.sharedMode), 0);
        }
        if (c.ownTrashIsALink) {
            // Our own trash is a link to outside; the file must stay put with ENOTDIR.
            ASSERT_EQ(MakeLink(outside, At("vol/.Trash-" + Uid())), 0);
        }
        WriteBytes(At("vol/sub/f.txt"), "f");

        EXPECT_EQ(MoveToTrash(Name(At("vol/sub/f.txt"))), c.error);
        EXPECT_TRUE(Names(outside).empty());
        if (c.trashUsed) {
            const QByteArray trash = At("vol/" + QByteArray(c.trashUsed) + Uid());
            EXPECT_EQ(ReadBytes(trash + "/files/f.txt"), "f");
            // The info file lies next to the files/ entry in whichever trash was used, with Path=
            // relative to the top.
            EXPECT_TRUE(ReadBytes(trash + "/info/f.txt.trashinfo").contains("\nPath=sub/f.txt\n"));
        } else {
            EXPECT_EQ(ReadBytes(At("vol/sub/f.txt")), "f");
        }
    }
}

TEST_F(VolumeTrash, TrashFoldersAreKnownOnlyAtTheTopOfAVolume)
{
    WriteBytes(At("vol/sub/f.txt"), "f");
    // These two moves create the volume's own trash and the home trash.
    ASSERT_EQ(MoveToTrash(Name(At("vol/sub/f.txt"))), 0);
    WriteBytes(At("home.txt"), "h");
    ASSERT_EQ(MoveToTrash(Name(At("home.txt"))), 0);
    // Folders with trash names are made both at the volume's top and in places that are not a top.
    for (const QByteArray &folder : {At("vol/.Trash"), At("vol/sub/.Trash-" + Uid()), At(".Trash-" + Uid())})
        ASSERT_EQ(MkDir(folder, 0700), 0);
    // A link to the home trash is not itself a trash folder.
    ASSERT_EQ(MakeLink(HomeTrash(), At("vol/sub/to-home-trash")), 0);

    const struct
    {
        QByteArray path;
        bool isTrash;
    } cases[] = {
        {At("vol/.Trash-" + Uid()), true},
        {At("vol/.Trash"), true},
        {HomeTrash(), true},
        {At("vol/sub/.Trash-" + Uid()), false},
        {At(".Trash-" + Uid()), false}, // the work folder is not the top of its file system
        {At("vol/sub"), false},
        {At("vol/sub/to-home-trash"), false},
        {At("vol/.Trash-" + Uid() + "/files"), false},
    };
    // Each path is judged by where it is, not only by its name.
    for (const auto &c : cases)
        EXPECT_EQ(IsTrashFolder(Name(c.path)), c.isTrash) << c.path.toStdString();
}

} // namespace
} // namespace tessel::platform
