/*
 * Checks the steps of replacing a file by name. CreatePrivateFile and CreatePrivateFileNamedLike
 * make a new file with mode 0600 and hand back an open descriptor. WriteFlushAndClose writes,
 * flushes and closes that descriptor. ReplaceFileWith moves the finished file under the target
 * name, optionally keeping the previous file under a backup name. FileVersionOf tells whether what
 * lies under a name has changed. The tests run them in the order create, write, replace, and each
 * call returns an errno, 0 for success.
 */
#include "platform/file_name_codec.h"
#include "platform/file_operations.h"
#include "platform/file_replacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

class FileReplacing : public ::testing::Test
{
protected:
    // Joins the temporary folder and a name with a slash.
    QString Path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }

    void Write(const QString &name, const QByteArray &content) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray Content(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QStringList Names(const QString &folder) const
    {
        // Hidden and system entries are listed as well, so a leftover temporary file cannot escape
        // the check.
        return QDir(Path(folder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }

    QTemporaryDir dir_;
};

// What stands in the way of a new private file: creation never opens it, follows it or changes it.
TEST_F(FileReplacing, PrivateFileIsNewAndPrivateWhateverStandsInItsPlace)
{
    Write(QStringLiteral("target"), "kept");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::symlink("target", EncodeFileName(Path(QStringLiteral("link-to-file"))).constData()), 0);
    ASSERT_EQ(::symlink("elsewhere", EncodeFileName(Path(QStringLiteral("dangling"))).constData()), 0);
    Write(QStringLiteral("plain-file"), "x");

    // Every existing entry, including a symlink to a file and a dangling symlink, makes creation
    // fail with EEXIST; ENOTDIR and ENOENT come from a parent that is a plain file or is missing.
    const struct
    {
        const char *name;
        int error;
    } cases[] = {
        {"new", 0},
        {"target", EEXIST},
        {"folder", EEXIST},
        {"link-to-file", EEXIST},
        {"dangling", EEXIST},
        {"plain-file/below", ENOTDIR},
        {"missing-folder/below", ENOENT},
    };
    // With the umask at 0, a mode of 0600 can only come from the creation itself; the old mask is
    // put back after the loop.
    const mode_t previousMask = ::umask(0);
    for (const auto &c : cases) {
        int fd = -1;
        EXPECT_EQ(CreatePrivateFile(Path(QString::fromUtf8(c.name)), fd), c.error) << c.name;
        if (c.error == 0) {
            struct stat status = {};
            ASSERT_EQ(::fstat(fd, &status), 0);
            // Masking with 07777 drops the file-type bits and keeps permission, setuid, setgid and
            // sticky bits.
            EXPECT_EQ(status.st_mode & 07777, 0600u) << "private from creation, whatever the umask";
            EXPECT_EQ(WriteFlushAndClose(fd, "written"), 0);
        } else {
            // A failed creation leaves the descriptor at -1.
            EXPECT_EQ(fd, -1) << c.name;
        }
    }
    ::umask(previousMask);
    EXPECT_EQ(Content(QStringLiteral("new")), "written");
    EXPECT_EQ(Content(QStringLiteral("target")), "kept");
    // The dangling link points at "elsewhere"; had creation followed it, a file would now exist
    // there.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("elsewhere")))) << "a dangling link was followed";
}

TEST_F(FileReplacing, NamedLikeAPrefixLeavesOtherFilesOfThatPrefixAlone)
{
    const QString prefix = Path(QStringLiteral("settings.tmp-"));
    Write(QStringLiteral("settings.tmp-another"), "another program's");
    QString first, second;
    int fd = -1;
    // The chosen full name is returned through first.
    ASSERT_EQ(CreatePrivateFileNamedLike(prefix, first, fd), 0);
    EXPECT_EQ(WriteFlushAndClose(fd, "1"), 0);
    ASSERT_EQ(CreatePrivateFileNamedLike(prefix, second, fd), 0);
    EXPECT_EQ(WriteFlushAndClose(fd, "2"), 0);
    EXPECT_TRUE(first.startsWith(prefix));
    // The name is the prefix plus exactly eight characters, two calls choose different names, and
    // the existing "settings.tmp-another" is left as it was.
    EXPECT_EQ(first.size(), prefix.size() + 8);
    EXPECT_NE(first, second);
    EXPECT_EQ(Content(QStringLiteral("settings.tmp-another")), "another program's");

    QString failed;
    EXPECT_EQ(CreatePrivateFileNamedLike(Path(QStringLiteral("none/x-")), failed, fd), ENOENT);
    // Even on failure the name output holds the name tried, so it can go into an error message.
    EXPECT_TRUE(failed.startsWith(Path(QStringLiteral("none/x-")))) << "the failure names the file tried";
}

TEST_F(FileReplacing, WritingToAFullDiskReportsItAndClosesTheFile)
{
    // Opening /dev/full succeeds but every write to it fails with ENOSPC; the test is skipped
    // where the device is absent.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(WriteFlushAndClose(fd, QByteArray(4096, 'x')), ENOSPC);
    // F_GETFD on a closed descriptor returns -1, so the descriptor was closed although the write
    // failed.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

// Each case: what stands under the name before, whether a backup is asked for; then the outcome, what
// the name and the backup name hold, and that no temporary name is left.
TEST_F(FileReplacing, ReplacingPutsTheNewFileUnderTheNameAndKeepsThePreviousAsBackup)
{
    enum class Before { Nothing, File, Folder };
    // With nothing under the name the new file arrives and the older backup is untouched; an old
    // file with a backup requested moves "old" to the backup name; without a backup the older
    // backup stays; a folder in the way fails with EISDIR and both names keep their contents.
    const struct
    {
        const char *label;
        Before before;
        bool backup;
        int error;
        const char *underName;
        const char *underBackup;
    } cases[] = {
        {"new file", Before::Nothing, true, 0, "new", "older backup"},
        {"file, backup", Before::File, true, 0, "new", "old"},
        {"file, no backup", Before::File, false, 0, "new", "older backup"},
        {"folder in the way", Before::Folder, true, EISDIR, "<none>", "older backup"},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own subfolder, so Names sees only that case's entries.
        const QString folder = QStringLiteral("case") + QString::number(++number);
        ASSERT_TRUE(QDir(dir_.path()).mkdir(folder));
        const QString name = folder + QStringLiteral("/data.ini");
        const QString backup = name + QStringLiteral("_bak");
        if (c.before == Before::File)
            Write(name, "old");
        if (c.before == Before::Folder) {
            ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        }
        // The backup name always starts as "older backup", so the test can tell whether it was
        // overwritten.
        Write(backup, "older backup");
        QString replacement;
        int fd = -1;
        // The temporary is made in the same folder as the target, named "data.ini.tmp-" plus eight
        // characters.
        ASSERT_EQ(CreatePrivateFileNamedLike(Path(name + QStringLiteral(".tmp-")), replacement, fd), 0);
        ASSERT_EQ(WriteFlushAndClose(fd, "new"), 0);

        // An empty QString asks for no backup.
        EXPECT_EQ(ReplaceFileWith(replacement, Path(name), c.backup ? Path(backup) : QString()), c.error);
        EXPECT_EQ(Content(name), c.underName);
        EXPECT_EQ(Content(backup), c.underBackup);
        // Only the two names remain in every case, the failing one included, so the temporary file
        // does not stay behind.
        EXPECT_EQ(Names(folder), QStringList({QStringLiteral("data.ini"), QStringLiteral("data.ini_bak")}));
        if (c.before == Before::Folder) {
            EXPECT_TRUE(QFileInfo(Path(name)).isDir());
        }
    }
}

TEST_F(FileReplacing, VersionTellsAnotherFileOrAChangeUnderTheName)
{
    const QString name = Path(QStringLiteral("file"));
    // A missing name gives a version with exists false.
    EXPECT_FALSE(FileVersionOf(name).exists);
    Write(QStringLiteral("file"), "one");
    const FileVersion first = FileVersionOf(name);
    EXPECT_TRUE(first.exists);
    // Two readings of an unchanged file compare equal.
    EXPECT_EQ(first, FileVersionOf(name));

    ASSERT_EQ(::symlink("file", EncodeFileName(Path(QStringLiteral("link"))).constData()), 0);
    // A symlink is followed, so it yields the version of the file it points at.
    EXPECT_EQ(FileVersionOf(Path(QStringLiteral("link"))), first) << "a link is followed";

    Write(QStringLiteral("file"), "longer");
    // Rewriting the same file in place with other content, here also another length, gives a
    // different version.
    EXPECT_NE(FileVersionOf(name), first) << "rewritten in place";

    Write(QStringLiteral("other"), "one");
    // Moving "other" over "file" gives a different version even though both held "one", so the
    // version tells files apart and not only contents.
    ASSERT_EQ(RenameEntry(Path(QStringLiteral("other")), name), 0);
    EXPECT_NE(FileVersionOf(name), first) << "replaced by another file";
    // The second rename fails with ENOENT because "other" was already moved.
    EXPECT_EQ(RenameEntry(Path(QStringLiteral("other")), name), ENOENT);
}

} // namespace
} // namespace tessel::platform
