/*
 * Checks that the names one source file has inside an item come out as names of one backup file.
 * The HardLinks fixture builds trees, adds names with link(2), and runs the engine on src/Item
 * into out with a chosen copy type. It then compares inode numbers and link counts through lstat.
 * Each run starts from zeroed counters, and the looping tests remove src and out at the end of
 * each pass so that the next pass builds them afresh.
 */
#include "platform/file_name_codec.h"
#include "support/engine_harness.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::test {
namespace {

class HardLinks : public ::testing::Test
{
protected:
    // Every POSIX call here takes the path as the bytes platform::EncodeFileName gives for it
    // below the tree.
    QByteArray Bytes(const QString &relative) const { return platform::EncodeFileName(tree.path(relative)); }
    struct stat Stat(const QString &relative) const
    {
        struct stat info
        {
        };
        // EXPECT rather than ASSERT, since gtest's ASSERT needs a void function; on failure the
        // zeroed info is returned, so later inode and link-count checks fail instead of reading
        // garbage.
        EXPECT_EQ(::lstat(Bytes(relative).constData(), &info), 0) << relative.toStdString();
        return info;
    }
    void Link(const QString &existing, const QString &name)
    {
        // A failed ASSERT returns only from this helper; the test goes on without the name, and
        // later checks report it.
        ASSERT_EQ(::link(Bytes(existing).constData(), Bytes(name).constData()), 0);
    }
    void Run(quint8 copytype)
    {
        // Zeroed so that each check sees the counts of this run alone.
        h.counters = {};
        // propagate is 0, so nothing in out is mirrored away between runs.
        h.engine.process(tree.path(QStringLiteral("src/Item")), tree.path(QStringLiteral("out")), copytype,
                         true, 0, false, false);
    }
    // The copies of the three names inside the item are one file with three names, holding content.
    void ExpectOneCopy(const QByteArray &content)
    {
        // a/f's copy is the reference; the other two names must share its inode.
        const struct stat first = Stat(QStringLiteral("out/Item/a/f"));
        for (const char *name : {"out/Item/b/g", "out/Item/b/deeper/h"}) {
            const struct stat other = Stat(QLatin1String(name));
            EXPECT_EQ(other.st_ino, first.st_ino) << name;
        }
        EXPECT_EQ(first.st_nlink, 3u); // the name outside the item is not part of the backup
        // Content is read through b/g, the name that is later rewritten and then split off.
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Item")))[QStringLiteral("b/g")].content, content);
    }

    TreeBuilder tree;
    EngineHarness h;
};

TEST_F(HardLinks, NamesOfOneFileAcrossFoldersStayOneFile)
{
    // Both copy types run the same story; they differ only in what a run over unchanged sources
    // does and in how many names a split-off file makes the run copy.
    for (const quint8 copytype : {quint8(0), quint8(1)}) {
        SCOPED_TRACE(copytype == 0 ? "plain copy" : "copy only if newer");
        tree.file(QStringLiteral("src/Item/a/f"), "shared").folder(QStringLiteral("src/Item/b/deeper"));
        Link(QStringLiteral("src/Item/a/f"), QStringLiteral("src/Item/b/g"));
        Link(QStringLiteral("src/Item/a/f"), QStringLiteral("src/Item/b/deeper/h"));
        // A fourth name outside src/Item: the source file counts four links, while its copy counts
        // only three.
        Link(QStringLiteral("src/Item/a/f"), QStringLiteral("src/elsewhere"));

        Run(copytype);
        // The counter counts names, so one file under three names counts three.
        EXPECT_EQ(h.counters.filescopied, 3u);
        EXPECT_EQ(h.counters.filesfailed, 0u);
        ExpectOneCopy("shared");

        Run(copytype); // nothing changed
        // Plain copy copies every name again; copy-if-newer skips all three.
        EXPECT_EQ(h.counters.filescopied, copytype == 0 ? 3u : 0u);
        EXPECT_EQ(h.counters.filesskipped, copytype == 0 ? 0u : 3u);
        ExpectOneCopy("shared");

        // Changed through one of its names: every name's copy is replaced by the one new copy.
        tree.file(QStringLiteral("src/Item/b/g"), "changed", FixedTime(1));
        // A link count still at four shows the rewrite kept the file, so all names see the new
        // content and its newer time.
        EXPECT_EQ(Stat(QStringLiteral("src/Item/a/f")).st_nlink, 4u);
        Run(copytype);
        // The newer time makes copy-if-newer copy all three names as well.
        EXPECT_EQ(h.counters.filescopied, 3u);
        ExpectOneCopy("changed");

        // One name becomes a file of its own: only its copy changes, the others stay linked.
        ASSERT_EQ(::unlink(Bytes(QStringLiteral("src/Item/b/g")).constData()), 0);
        // b/g is now a file of its own with a still newer time, while a/f, b/deeper/h and
        // src/elsewhere stay one file.
        tree.file(QStringLiteral("src/Item/b/g"), "alone", FixedTime(2));
        Run(copytype);
        // Copy-if-newer copies only the newer b/g; plain copy copies all three names again.
        EXPECT_EQ(h.counters.filescopied, copytype == 0 ? 3u : 1u);
        EXPECT_EQ(Stat(QStringLiteral("out/Item/a/f")).st_ino,
                  Stat(QStringLiteral("out/Item/b/deeper/h")).st_ino);
        // Two links: a/f and b/deeper/h.
        EXPECT_EQ(Stat(QStringLiteral("out/Item/a/f")).st_nlink, 2u);
        EXPECT_EQ(Stat(QStringLiteral("out/Item/b/g")).st_nlink, 1u);
        const Tree copied = ReadTree(tree.path(QStringLiteral("out/Item")));
        EXPECT_EQ(copied.at(QStringLiteral("b/g")).content, "alone");
        EXPECT_EQ(copied.at(QStringLiteral("a/f")).content, "changed");

        // Removed so that the next copy type starts from an empty destination and a newly built
        // source.
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("out"))).removeRecursively());
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("src"))).removeRecursively());
    }
}

// After a first copy-if-newer run, a further name is linked to the copied file; the second run
// must link that name's copy to the existing copy instead of writing a second file, with the new
// name met either after or before the copied one.
TEST_F(HardLinks, ANewNameOfAFileWhoseCopyIsUpToDateIsLinkedToThatCopy)
{
    struct Case
    {
        const char *what;
        const char *existing; // the name copied by the first run
        const char *added;    // the further name made before the second run
    } cases[] = {
        {"the new name comes after the copied one", "a/f", "a/deeper/g"},
        {"the new name comes before the copied one", "a/deeper/f", "g"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString existing = QStringLiteral("src/Item/") + QLatin1String(c.existing);
        const QString added = QStringLiteral("src/Item/") + QLatin1String(c.added);
        // a/deeper is made in both cases so that one of the two names can sit in it.
        tree.file(existing, "shared").folder(QStringLiteral("src/Item/a/deeper"));
        Run(1);
        Link(existing, added);
        Run(1);
        EXPECT_EQ(h.counters.filesfailed, 0u);
        const struct stat first = Stat(QStringLiteral("out/Item/") + QLatin1String(c.existing));
        const struct stat second = Stat(QStringLiteral("out/Item/") + QLatin1String(c.added));
        EXPECT_EQ(first.st_ino, second.st_ino);
        // Two links mean the new name was linked, not copied apart.
        EXPECT_EQ(first.st_nlink, 2u);
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Item")))[QLatin1String(c.added)].content, "shared");
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("out"))).removeRecursively());
        ASSERT_TRUE(QDir(tree.path(QStringLiteral("src"))).removeRecursively());
    }
}

TEST_F(HardLinks, ANameOnAnotherFileSystemGetsACopyOfItsOwn)
{
    // mount(2) needs root, so for any other user the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a second file system needs root";
    tree.file(QStringLiteral("src/Item/a/f"), "shared").folder(QStringLiteral("src/Item/b"));
    Link(QStringLiteral("src/Item/a/f"), QStringLiteral("src/Item/b/g"));
    tree.folder(QStringLiteral("out/Item/b"));
    // A ramfs over out/Item/b puts b/g's copy on another file system, where a link to a/f's copy
    // cannot be made.
    if (::mount("ramfs", Bytes(QStringLiteral("out/Item/b")).constData(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a ramfs here: " << std::strerror(errno);
    // The destructor detaches the mount whenever the test leaves this scope, after failed
    // expectations too; MNT_DETACH lets it go even while in use.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{Bytes(QStringLiteral("out/Item/b"))};

    Run(1);

    // Both names are copied as separate files.
    EXPECT_EQ(h.counters.filescopied, 2u);
    EXPECT_EQ(h.counters.filesfailed, 0u);
    // One link: a/f's copy is tied to nothing inside the ramfs.
    EXPECT_EQ(Stat(QStringLiteral("out/Item/a/f")).st_nlink, 1u);
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Item")))[QStringLiteral("b/g")].content, "shared");
}

} // namespace
} // namespace tessel::test
