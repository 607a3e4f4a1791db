/*
 * Checks that CopyFileReplacing, CopyLinkReplacing and MakeFolderLike give a copy its source's
 * metadata: extended attributes, access and default ACLs, and mode bits including the special
 * ones. When CopiesCarryOwners is true, owner and group travel as well. The tests also check that
 * a copy picks up no ACL its destination folder would hand it, and that sparse files keep their
 * holes while reporting progress. A copy killed at any moment must leave either nothing or a
 * complete file. Names pass between byte paths for the POSIX calls and QString paths for the copy
 * functions through EncodeFileName and DecodeFileName.
 */
#include "platform/file_copy.h"
#include "platform/file_metadata.h"
#include "platform/file_name_codec.h"
#include "support/file_metadata_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel::platform {
namespace {

using test::AclEntry;
using test::Attributes;
using test::kAccessAcl;
using test::kDefaultAcl;
using test::kNobody;
using test::kNogroup;
using test::StatOf;

// Byte path of a QString path, for the POSIX calls.
QByteArray Bytes(const QString &path)
{
    return EncodeFileName(path);
}

// Creates or truncates the file with mode, which the umask still cuts. An ASSERT that fails here
// ends only this helper, not the test that called it.
void WriteFile(const QByteArray &path, const QByteArray &content, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

QByteArray ReadFile(const QByteArray &path)
{
    QFile file(DecodeFileName(path));
    // Gives a marker instead of empty bytes, so a missing copy never matches an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class Metadata : public ::testing::Test
{
protected:
    // Path and Name give the same entry in the test's temporary folder, one as bytes and one as a
    // QString.
    QByteArray Path(const char *name) const { return Bytes(dir.path()) + '/' + name; }
    QString Name(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir dir;
};

TEST_F(Metadata, ExtendedAttributesAndAclsTravelWithFilesAndFolders)
{
    // Linux lets only a privileged process set names in the trusted namespace, so that attribute
    // is added only when copies carry owners.
    const bool root = CopiesCarryOwners();
    struct Case
    {
        const char *name;
        bool folder;
    } cases[] = {{"file", false}, {"folder", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = Path(c.name), copy = Path(c.folder ? "folder-copy" : "file-copy");
        if (c.folder) {
            ASSERT_EQ(::mkdir(source.constData(), 0755), 0);
        } else {
            WriteFile(source, "sixby!");
        }
        ASSERT_TRUE(test::SetAttribute(source, "user.comment", "kept"));
        ASSERT_TRUE(test::SetAttribute(source, kAccessAcl, test::NobodyMayWriteAcl(c.folder)));
        if (c.folder) {
            // A folder's default ACL must travel too; without it, new entries in the copy would
            // get other rights than in the source.
            ASSERT_TRUE(test::SetAttribute(source, kDefaultAcl, test::NobodyMayWriteAcl(true)));
        }
        if (root) {
            ASSERT_TRUE(test::SetAttribute(source, "trusted.note", "root only"));
        }

        if (c.folder) {
            ASSERT_EQ(MakeFolderLike(DecodeFileName(source), DecodeFileName(copy)), 0);
        } else {
            ASSERT_EQ(CopyFileReplacing(DecodeFileName(source), DecodeFileName(copy), {}).status,
                      CopyStatus::Copied);
        }

        // The whole attribute set is compared, so the copy must have nothing more and nothing less
        // than the source.
        auto expected = Attributes(source);
        EXPECT_EQ(expected.count("user.comment"), 1u);
        EXPECT_EQ(Attributes(copy), expected);
        EXPECT_EQ(StatOf(copy).st_mode, StatOf(source).st_mode);
        if (!c.folder) {
            EXPECT_EQ(ReadFile(copy), "sixby!");
        }
    }
}

TEST_F(Metadata, CopiesDoNotKeepAclsTheirDestinationFolderWouldGiveThem)
{
    // The destination folder hands new entries an ACL the sources do not have.
    const QByteArray into = Path("into");
    // This default ACL would give every new entry inside into an inherited ACL.
    ASSERT_EQ(::mkdir(into.constData(), 0755), 0);
    ASSERT_TRUE(test::SetAttribute(into, kDefaultAcl, test::NobodyMayWriteAcl(true)));
    WriteFile(Path("plain"), "p", 0640);
    ASSERT_EQ(::mkdir(Path("plain-folder").constData(), 0750), 0);

    ASSERT_EQ(CopyFileReplacing(Name("plain"), Name("into/plain"), {}).status, CopyStatus::Copied);
    ASSERT_EQ(MakeFolderLike(Name("plain-folder"), Name("into/plain-folder")), 0);

    // The copies end with no attributes at all and with the sources' exact modes, 0640 and 0750,
    // not the rights the inherited ACL would have produced.
    EXPECT_TRUE(Attributes(into + "/plain").empty());
    EXPECT_EQ(StatOf(into + "/plain").st_mode & 07777, 0640u);
    EXPECT_TRUE(Attributes(into + "/plain-folder").empty());
    EXPECT_EQ(StatOf(into + "/plain-folder").st_mode & 07777, 0750u);
}

TEST_F(Metadata, MakeFolderLikeLeavesAnExistingFolderAndNoTemporaryName)
{
    ASSERT_EQ(::mkdir(Path("source").constData(), 0700), 0);
    ASSERT_EQ(::mkdir(Path("there").constData(), 0755), 0);
    WriteFile(Path("there/kept"), "k");
    // An existing folder counts as done: the call returns 0, the folder's content stays, and it
    // keeps its own 0755 rather than the source's 0700.
    EXPECT_EQ(MakeFolderLike(Name("source"), Name("there")), 0);
    EXPECT_EQ(ReadFile(Path("there/kept")), "k");
    EXPECT_EQ(StatOf(Path("there")).st_mode & 07777, 0755u);
    WriteFile(Path("file"), "f");
    // Failures come back as errno values: ENOTDIR when a file holds the name, ENOENT when the
    // parent is missing.
    EXPECT_EQ(MakeFolderLike(Name("source"), Name("file")), ENOTDIR);
    EXPECT_EQ(MakeFolderLike(Name("source"), Name("missing/sub")), ENOENT);
    // An unreadable source still gives a plain folder.
    EXPECT_EQ(MakeFolderLike(Name("no-source"), Name("plain")), 0);
    EXPECT_TRUE(S_ISDIR(StatOf(Path("plain")).st_mode));

    // Only the four names made here remain, hidden ones included, so no call left a temporary
    // name.
    QStringList leftovers =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    leftovers.sort();
    EXPECT_EQ(leftovers, (QStringList{QStringLiteral("file"), QStringLiteral("plain"),
                                      QStringLiteral("source"), QStringLiteral("there")}));
}

TEST_F(Metadata, RootKeepsOwnerGroupAndSpecialBits)
{
    if (!CopiesCarryOwners())
        GTEST_SKIP() << "only root can give a copy another owner";
    struct Case
    {
        const char *name;
        mode_t mode; // 0 for a link
        bool folder;
    } cases[] = {
        {"setuid-program", 06755, false},
        {"shared-folder", 01777 | 02000, true},
        {"link", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = Path(c.name), copy = source + "-copy";
        if (c.mode == 0) {
            // The link itself is given away below through lchown, not its target, which does not
            // exist.
            ASSERT_EQ(::symlink("target", source.constData()), 0);
        } else if (c.folder) {
            ASSERT_EQ(::mkdir(source.constData(), 0700), 0);
        } else {
            WriteFile(source, "program");
        }
        ASSERT_EQ(::lchown(source.constData(), kNobody, kNogroup), 0);
        if (c.mode != 0) {
            ASSERT_EQ(::chmod(source.constData(), c.mode), 0); // after the owner, which clears them
        }

        CopyStatus status = CopyStatus::Copied;
        // MakeFolderLike returns an errno value, mapped here onto a CopyStatus so all three kinds
        // share one check.
        if (c.mode == 0)
            status = CopyLinkReplacing(DecodeFileName(source), DecodeFileName(copy)).status;
        else if (c.folder)
            status = MakeFolderLike(DecodeFileName(source), DecodeFileName(copy)) == 0 ? CopyStatus::Copied
                                                                                       : CopyStatus::Failed;
        else
            status = CopyFileReplacing(DecodeFileName(source), DecodeFileName(copy), {}).status;
        ASSERT_EQ(status, CopyStatus::Copied);

        const struct stat made = StatOf(copy);
        EXPECT_EQ(made.st_uid, kNobody);
        EXPECT_EQ(made.st_gid, kNogroup);
        // A link's mode bits are not compared.
        if (c.mode != 0) {
            EXPECT_EQ(made.st_mode & 07777, c.mode);
        }
    }
}

// Returns 0 or the number of the first failed check.
int OrdinaryUserCopies(const QString &folder)
{
    // Returns instead of asserting, so the number can be handed back through AsNobody in the test
    // below.
    const QByteArray base = EncodeFileName(folder);
    const QByteArray source = base + "/program", copy = base + "/program-copy";
    WriteFile(source, "program", 0755);
    if (::chmod(source.constData(), 04755) != 0)
        return 1;
    // An attribute in the user namespace, which an ordinary owner may set.
    if (::setxattr(source.constData(), "user.comment", "mine", 4, 0) != 0)
        return 2;
    const QByteArray acl = test::NobodyMayWriteAcl();
    if (::setxattr(source.constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0)
        return 3;
    // The copy is made by the same user, so its owner is the effective user and the set-user bit
    // of 04755 may stay.
    if (CopyFileReplacing(DecodeFileName(source), DecodeFileName(copy), {}).status != CopyStatus::Copied)
        return 4;
    const struct stat made = StatOf(copy);
    if (made.st_uid != ::geteuid())
        return 5;
    // The user's own program: the copy has the same owner, so it keeps its set-user bit, as cp -a keeps it.
    const mode_t original = StatOf(source).st_mode;
    if (!(original & S_ISUID) || (made.st_mode & 07777) != (original & 07777))
        return 6;
    if (Attributes(copy) != Attributes(source))
        return 7;

    // A read-only folder's copy stays open to its owner, or the copy could never be filled.
    const QByteArray locked = base + "/locked", lockedCopy = base + "/locked-copy";
    // A folder with an ACL, then made read-only with 0555.
    if (::mkdir(locked.constData(), 0755) != 0 ||
        ::setxattr(locked.constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0 ||
        ::chmod(locked.constData(), 0555) != 0)
        return 8;
    if (MakeFolderLike(DecodeFileName(locked), DecodeFileName(lockedCopy)) != 0)
        return 9;
    // 0555 plus the owner's write bit gives 0755; creating a file inside proves the bit works.
    if ((StatOf(lockedCopy).st_mode & 0777) != 0755)
        return 10;
    const int fd = ::open(QByteArray(lockedCopy + "/new").constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return 11;
    ::close(fd);
    // The ACL travels, while no user attribute appears that the source never had.
    if (Attributes(lockedCopy).count("user.comment") != 0 || Attributes(lockedCopy).count(kAccessAcl) != 1)
        return 12;

    // The set-group bit of a file in the user's own group, and a sticky folder, as cp -a keeps them.
    const QByteArray grouped = base + "/grouped", groupedCopy = base + "/grouped-copy";
    WriteFile(grouped, "grouped", 0755);
    // The file's group is set to the user's own effective group before the set-group bit is added,
    // so the bit is one the owner may keep.
    if (::chown(grouped.constData(), uid_t(-1), ::getegid()) != 0 || ::chmod(grouped.constData(), 02755) != 0)
        return 13;
    if (CopyFileReplacing(DecodeFileName(grouped), DecodeFileName(groupedCopy), {}).status !=
            CopyStatus::Copied ||
        (StatOf(groupedCopy).st_mode & 07777) != 02755)
        return 14;
    const QByteArray shared = base + "/shared", sharedCopy = base + "/shared-copy";
    // 01777 makes the folder sticky and writable by all; the copy must keep exactly that.
    if (::mkdir(shared.constData(), 0755) != 0 || ::chmod(shared.constData(), 01777) != 0 ||
        MakeFolderLike(DecodeFileName(shared), DecodeFileName(sharedCopy)) != 0 ||
        (StatOf(sharedCopy).st_mode & 07777) != 01777)
        return 15;
    return 0;
}

TEST_F(Metadata, AnOrdinaryUsersCopiesKeepTheSpecialBitsOfTheirOwnFilesAndTheUsersAttributes)
{
    const QString folder = Name("user");
    ASSERT_EQ(::mkdir(Bytes(folder).constData(), 0700), 0);
    int failed = 0;
    // As root, the folder is given to kNobody and the temporary folder opened to 0755, then the
    // checks run through AsNobody. Anyone else runs them directly.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(Bytes(folder).constData(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chmod(Bytes(dir.path()).constData(), 0755), 0);
        failed = test::AsNobody([&folder] { return OrdinaryUserCopies(folder); });
    } else {
        failed = OrdinaryUserCopies(folder);
    }
    EXPECT_EQ(failed, 0) << "failed check number " << failed;
}

struct SparseShape
{
    const char *name;
    // Half-open ranges of MiB that hold data; everything else up to sizeMiB is a hole.
    std::vector<std::pair<int, int>> data; // [first, last) in MiB
    int sizeMiB;
};

TEST_F(Metadata, SparseFilesStaySparse)
{
    // Holes before, after and between data, plus a file of only holes and one with none.
    const SparseShape shapes[] = {
        {"hole at the start", {{8, 12}}, 12},
        {"hole at the end", {{0, 4}}, 12},
        {"all hole", {}, 12},
        {"no hole", {{0, 12}}, 12},
        {"regions around holes, a long one among them", {{1, 2}, {4, 10}, {11, 12}}, 14},
    };
    for (const SparseShape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QByteArray source = Path("sparse"), copy = Path("sparse-copy");
        ::unlink(source.constData());
        ::unlink(copy.constData());
        // ftruncate first makes the whole file a hole. Each MiB of data is then written with its
        // own letter, so a misplaced block would show in the content comparison.
        const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(shape.sizeMiB) << 20), 0);
        for (const auto &[first, last] : shape.data)
            for (int mib = first; mib < last; ++mib) {
                const QByteArray block(1 << 20, char('a' + mib));
                ASSERT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), off_t(mib) << 20),
                          block.size());
            }
        // The data is flushed before the block counts are compared.
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);

        quint64 lastSeen = 0;
        // The progress callback must never report more copied than the total, and returns true so
        // the copy goes on.
        const CopyResult result = CopyFileReplacing(DecodeFileName(source), DecodeFileName(copy),
                                                    [&lastSeen](quint64 total, quint64 copied) {
                                                        EXPECT_LE(copied, total);
                                                        lastSeen = copied;
                                                        return true;
                                                    });
        ASSERT_EQ(result.status, CopyStatus::Copied) << std::strerror(result.error);
        EXPECT_TRUE(ReadFile(copy) == ReadFile(source)) << "contents differ";
        const struct stat original = StatOf(source), made = StatOf(copy);
        EXPECT_EQ(made.st_size, original.st_size);
        // The same space used: holes were not written as zeros (a little slack for the file system's
        // own bookkeeping blocks).
        EXPECT_LE(made.st_blocks, original.st_blocks + 8);
        EXPECT_GE(made.st_blocks, original.st_blocks - 8);
        // Progress runs to the end of the last data region, not to the file's size: "hole at the
        // end" stops at 4 MiB of its 12. "all hole" is left out.
        if (!shape.data.empty()) {
            EXPECT_EQ(lastSeen, quint64(shape.data.back().second) << 20);
        }
    }
}

TEST_F(Metadata, KilledCopyNeverLeavesANamedFileWithoutItsMetadata)
{
    // A copy killed at any moment: the destination is either absent or the whole file with everything
    // it carries. The moments spread over the data, the attributes and the naming.
    const QByteArray source = Path("source");
    // 8 MiB with an attribute, an ACL and mode 0640.
    WriteFile(source, QByteArray(8 << 20, 'k'), 0640);
    ASSERT_TRUE(test::SetAttribute(source, "user.comment", "must travel"));
    ASSERT_TRUE(test::SetAttribute(source, kAccessAcl, test::NobodyMayWriteAcl()));
    const auto expected = Attributes(source);
    const QByteArray whole = ReadFile(source);
    int complete = 0;
    // 21 trials, with kill delays from 0 to 30 ms in steps of 1.5 ms.
    for (int delayMicroseconds = 0; delayMicroseconds <= 30000; delayMicroseconds += 1500) {
        const QByteArray copy = Path("copy");
        ::unlink(copy.constData());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const CopyResult result = CopyFileReplacing(DecodeFileName(source), DecodeFileName(copy), {});
            ::_exit(result.status == CopyStatus::Copied ? 0 : 1);
        }
        ::usleep(useconds_t(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        struct stat info;
        // No entry under the name means the kill came before the copy was named, which is an
        // allowed outcome.
        if (::lstat(copy.constData(), &info) != 0)
            continue;
        SCOPED_TRACE(delayMicroseconds);
        // A copy under the name must be whole: the full content, every attribute and the source's
        // mode.
        ++complete;
        EXPECT_TRUE(ReadFile(copy) == whole);
        EXPECT_EQ(Attributes(copy), expected);
        EXPECT_EQ(info.st_mode & 07777, StatOf(source).st_mode & 07777);
    }
    // Had every kill come before the end, the checks above would never have run. The listing after
    // this must hold only the source, plus the copy if the last trial finished.
    EXPECT_GT(complete, 0) << "no copy ever finished: the trial proves nothing";
    // The copy is made unnamed, so a killed one leaves nothing behind at all.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              complete > 0 && ::access(Path("copy").constData(), F_OK) == 0 ? 2 : 1);
}

} // namespace
} // namespace tessel::platform
