/*
 * Tests process, the engine's folder walk. The form of the source decides what lands where: a
 * folder, a trailing slash, a wildcard, a single file or a missing path. The tests also cover walk
 * order, copy-if-newer by packed ages, timestamped trees, latest-only pruning, failure listing,
 * links, fifos, non-UTF-8 names, labels and stop. They end with the pure timestampedfolder helper.
 * BuildDocs makes a shared source tree, and Files describes the expected destination. Tests fix
 * the clock with SetClockForTesting or inject faults, and TearDown resets both.
 */
#include "common/clock.h"
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "support/engine_harness.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace tessel::test {
namespace {

using engine::timestampedfolder;

// Every file holds its own path below Docs, so a misplaced file shows at once.
void BuildDocs(TreeBuilder &tree)
{
    // The content of each file is its own path below Docs, for example "A/A1/deep.txt".
    for (const char *name : {"top.txt", "top.doc", "A/a.txt", "A/A1/deep.txt", "B/b.doc"})
        tree.file(QStringLiteral("src/Docs/") + QLatin1String(name), QByteArray(name));
}

// Builds an expected Tree from file entries and folder names. An entry is either "path", whose
// content is then the same string, or "path=content". For example, "Docs/top.txt=top.txt" gives
// key "Docs/top.txt" with content "top.txt".
Tree Files(std::initializer_list<const char *> files, std::initializer_list<const char *> folders = {})
{
    Tree tree;
    for (const char *name : files) {
        const QString path = QString::fromUtf8(name);
        const qsizetype cut = path.indexOf(QLatin1Char('=')); // "place=content" when they differ
        tree[cut < 0 ? path : path.left(cut)] =
            Node{NodeKind::File, cut < 0 ? QByteArray(name) : path.mid(cut + 1).toUtf8(), 0};
    }
    // Folders get empty content, so every folder the engine makes must be named here.
    for (const char *name : folders)
        tree[QString::fromUtf8(name)] = Node{NodeKind::Folder, {}, 0};
    return tree;
}

class FolderWalk : public ::testing::Test
{
protected:
    // Both the fault hooks and the clock are process-wide, so both go back to normal after every
    // test.
    void TearDown() override
    {
        platform::SetFileFaultsForTesting({});
        SetClockForTesting({});
    }
    TreeBuilder tree;
    EngineHarness h;
};

// One source form with the destination tree, copy count and failure the walk should produce.
struct SourceCase
{
    const char *name;
    const char *source; // below the tree's root
    bool recurse;
    // Whether the destination folder exists after the run; a missing source must not make it.
    bool destinationExists;
    Tree expected; // below dest
    quint64 copied;
    const char *failure = nullptr; // the failure listed for the source, after "Folder: " + source
};

TEST_F(FolderWalk, SourceKindsDecideWhatGoesWhere)
{
    // A plain folder goes into dest/Docs, while a trailing slash puts its contents straight into
    // dest. With recursion, a wildcard still makes every subfolder, including B, which holds no
    // match. A pattern that matches nothing is not a failure and still makes those folders.
    const SourceCase cases[] = {
        {"folder", "src/Docs", true, true,
         Files({"Docs/top.txt=top.txt", "Docs/top.doc=top.doc", "Docs/A/a.txt=A/a.txt",
                "Docs/A/A1/deep.txt=A/A1/deep.txt", "Docs/B/b.doc=B/b.doc"},
               {"Docs", "Docs/A", "Docs/A/A1", "Docs/B"}),
         5},
        {"folder without subfolders", "src/Docs", false, true,
         Files({"Docs/top.txt=top.txt", "Docs/top.doc=top.doc"}, {"Docs"}), 2},
        {"trailing slash copies straight into dest", "src/Docs/", true, true,
         Files({"top.txt", "top.doc", "A/a.txt", "A/A1/deep.txt", "B/b.doc"}, {"A", "A/A1", "B"}), 5},
        {"wildcard", "src/Docs/*.txt", false, true, Files({"top.txt"}), 1},
        {"wildcard with subfolders, any case", "src/Docs/*.TXT", true, true,
         Files({"top.txt", "A/a.txt", "A/A1/deep.txt"}, {"A", "A/A1", "B"}), 3},
        {"question mark", "src/Docs/top.?oc", false, true, Files({"top.doc"}), 1},
        {"single file ignores subfolders", "src/Docs/top.doc", true, true, Files({"top.doc"}), 1},
        {"pattern matching nothing is no failure", "src/Docs/*.none", true, true,
         Files({}, {"A", "A/A1", "B"}), 0},
        // A missing source (an unmounted drive, a renamed folder) is a failure, never an empty success.
        {"missing file in an existing folder", "src/Docs/none.txt", true, false, Tree{}, 0,
         "    - [No such file or directory]"},
        {"missing folder", "src/Nope", true, false, Tree{}, 0, "    - [No such file or directory]"},
        {"missing folder with a trailing slash", "src/Nope/", true, false, Tree{}, 0,
         "    - [No such file or directory]"},
        {"pattern in a missing folder", "src/Nope/*.txt", true, false, Tree{}, 0,
         "    - [No such file or directory]"},
        {"a file named as a folder", "src/Docs/top.txt/", true, false, Tree{}, 0, "    - [Not a directory]"},
    };
    BuildDocs(tree);
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh destination per case, not yet made, so destinationExists shows what the engine
        // made; the source tree is only read and so is shared.
        TreeBuilder destination;
        const QString dest = destination.path(QStringLiteral("out"));
        h.counters = {};
        h.engine.process(tree.path(QString::fromUtf8(c.source)), dest, 0, c.recurse, 0, false, false);
        EXPECT_EQ(platform::IsRealFolder(dest), c.destinationExists);
        EXPECT_EQ(ReadTree(dest), c.expected);
        EXPECT_EQ(h.counters.filescopied, c.copied);
        // Every case copies all it processes, so processed and copied must be equal.
        EXPECT_EQ(h.counters.filesprocessed, c.copied);
        EXPECT_EQ(h.counters.filesfailed, 0u);
        const QString source = tree.path(QString::fromUtf8(c.source));
        EXPECT_EQ(h.counters.failedentries,
                  c.failure ? QStringList{QStringLiteral("Folder: ") + source + QString::fromUtf8(c.failure)}
                            : QStringList{});
        // A listed failure always counts as one failed folder and never as a failed file.
        EXPECT_EQ(h.counters.foldersfailed, c.failure ? 1u : 0u);
    }
}

TEST_F(FolderWalk, WalksBreadthFirst)
{
    BuildDocs(tree);
    const QString dest = tree.path(QStringLiteral("out"));
    h.engine.process(tree.path(QStringLiteral("src/Docs")), dest, 0, true, 0, false, false);
    // Collects the relative paths of the "Copied" log lines that carry a full path.
    QStringList copied;
    for (const QString &text : h.LogTexts())
        if (text.startsWith(QLatin1String("Copied ")) && !text.contains(QLatin1Char('"')))
            copied.append(text.mid(text.indexOf(QLatin1String("/Docs/")) + 6));
    // The ditto form hides repeated folders, so the full paths name each folder's first file.
    EXPECT_EQ(copied.size(), 4);
    // Four names: one of top.txt or top.doc, then A/a.txt and B/b.doc, with the deepest folder's
    // file last.
    EXPECT_EQ(copied.last(), QStringLiteral("A/A1/deep.txt"));
    EXPECT_TRUE(copied.first().startsWith(QLatin1String("top.")));
}

// One source time and destination offset, with whether copy-if-newer (copytype 1) should copy.
struct AgeCase
{
    const char *name;
    int destinationSecondsAfterSource; // INT_MIN: no destination copy
    bool copied;
    QDateTime source = FixedTime();
};

TEST_F(FolderWalk, CopyOnlyIfNewerComparesPackedAges)
{
    // Packed ages count whole two-second steps: 14:07:09 packs like the source's 14:07:08, while 14:07:07
    // falls into the step before.
    const AgeCase cases[] = {
        {"no destination copy", INT_MIN, true},
        {"equal times", 0, false},
        {"destination one second later", 1, false},
        {"destination one second earlier, same packed age", -1, true},
        {"destination two seconds earlier", -2, true},
        {"destination newer", 3600, false},
        {"destination a day older", -86400, true},
        // Packed ages of 2044 and later have the top bit set: they are still the later ones.
        {"source of 2045 over a copy of 2040", -5 * 365 * 86400, true,
         QDateTime(QDate(2045, 6, 1), QTime(12, 0, 0))},
        {"copy of 2045 over a source of 2040", 5 * 365 * 86400, false,
         QDateTime(QDate(2040, 6, 1), QTime(12, 0, 0))},
        {"source of 2044 over a copy of the same year", -3600, true,
         QDateTime(QDate(2044, 1, 1), QTime(12, 0, 0))},
    };
    // A new tree per case, so the destination copy exists only when the case asks for it.
    for (const AgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder t;
        t.file(QStringLiteral("src/f.txt"), "new", c.source);
        if (c.destinationSecondsAfterSource != INT_MIN)
            t.file(QStringLiteral("out/src/f.txt"), "old", c.source.addSecs(c.destinationSecondsAfterSource));
        h.counters = {};
        h.engine.process(t.path(QStringLiteral("src")), t.path(QStringLiteral("out")), 1, true, 0, false,
                         false);
        EXPECT_EQ(h.counters.filescopied, c.copied ? 1u : 0u);
        // Each file is counted once as processed, and then either as copied or as skipped.
        EXPECT_EQ(h.counters.filesskipped, c.copied ? 0u : 1u);
        EXPECT_EQ(h.counters.filesprocessed, 1u);
        // The content shows the outcome: "new" when the source replaced the copy, "old" when it
        // did not.
        EXPECT_EQ(ReadTree(t.path(QStringLiteral("out/src")))[QStringLiteral("f.txt")].content,
                  c.copied ? QByteArray("new") : QByteArray("old"));
    }
}

// The expected stamps show that FixedTime(d, s) is 2024-03-05 14:07:08 plus d days and s seconds.
// Clock values 1 and 62 therefore give 14-07-09 and 14-08-10, two separate stamped trees.
TEST_F(FolderWalk, PlainCopyWithTimestampFillsANewTreeEveryRun)
{
    BuildDocs(tree);
    const QString out = tree.path(QStringLiteral("out"));
    SetClockForTesting([] { return FixedTime(0, 1); });
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 0, true, 2, true, false);
    SetClockForTesting([] { return FixedTime(0, 62); });
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 0, true, 2, true, false);
    const Tree result = ReadTree(out);
    const Tree expected = ReadTree(tree.path(QStringLiteral("src/Docs")));
    for (const char *stamp : {"Docs - QV - 2024-03-05 14-07-09", "Docs - QV - 2024-03-05 14-08-10"}) {
        EXPECT_EQ(result.at(QString::fromUtf8(stamp)).kind, NodeKind::Folder);
        EXPECT_EQ(ReadTree(out + QLatin1Char('/') + QString::fromUtf8(stamp)), expected);
    }
    // Counters are not reset between runs: 5 files in each of 2 runs.
    EXPECT_EQ(h.counters.filescopied, 10u);
}

TEST_F(FolderWalk, CopyIfNewerWithTimestampPutsNewerVersionsInAStampedSibling)
{
    BuildDocs(tree);
    const QString out = tree.path(QStringLiteral("out"));
    // The first run, with copytype 1 and the timestamp flag, fills the plain out/Docs tree.
    SetClockForTesting([] { return FixedTime(1); });
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 0, true, false);
    tree.file(QStringLiteral("src/Docs/A/a.txt"), "changed", FixedTime(1));
    tree.file(QStringLiteral("src/Docs/A/new.txt"), "new", FixedTime(1));
    h.counters = {};
    // On the second run, the changed a.txt and the new new.txt are copied, and the four unchanged
    // files are skipped.
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 0, true, false);

    // The changed file goes beside, at the same relative path; a file new to the plain tree goes into it.
    EXPECT_EQ(ReadTree(out + QStringLiteral("/Docs - QV - 2024-03-06 14-07-08")),
              Files({"A/a.txt=changed"}, {"A"}));
    const Tree plain = ReadTree(out + QStringLiteral("/Docs"));
    // The plain tree keeps the old a.txt; only its stamped sibling gets "changed".
    EXPECT_EQ(plain.at(QStringLiteral("A/a.txt")).content, QByteArray("A/a.txt"));
    EXPECT_EQ(plain.at(QStringLiteral("A/new.txt")).content, QByteArray("new"));
    EXPECT_EQ(h.counters.filescopied, 2u);
    EXPECT_EQ(h.counters.filesskipped, 4u);
}

TEST_F(FolderWalk, CopyIfNewerWithTimestampBesideARelativeDestinationStaysInTheCurrentFolder)
{
    // A destination typed as a bare name is a folder of the current folder, and so is its stamped sibling;
    // nothing is made in the root folder.
    BuildDocs(tree);
    const QString previous = QDir::currentPath();
    // The destination "out" is passed bare, so it resolves against this current folder.
    ASSERT_TRUE(QDir::setCurrent(tree.path(QString())));
    SetClockForTesting([] { return FixedTime(1); });
    h.engine.process(tree.path(QStringLiteral("src/Docs/*.txt")), QStringLiteral("out"), 1, false, 0, true,
                     false);
    tree.file(QStringLiteral("src/Docs/top.txt"), "changed", FixedTime(1));
    h.counters = {};
    h.engine.process(tree.path(QStringLiteral("src/Docs/*.txt")), QStringLiteral("out"), 1, false, 0, true,
                     false);
    // The previous current folder comes back before any check, so later tests resolve paths as
    // before.
    QDir::setCurrent(previous);

    const QString stamped = QStringLiteral("out - QV - 2024-03-06 14-07-08");
    EXPECT_EQ(ReadTree(tree.path(stamped)), Files({"top.txt=changed"}));
    // A stamped sibling made from an empty parent would have landed in the root folder.
    EXPECT_FALSE(QFileInfo::exists(QLatin1Char('/') + stamped));
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out"))), Files({"top.txt=top.txt"}));
    EXPECT_EQ(h.counters.filesfailed, 0u);
}

TEST_F(FolderWalk, ForcedTimestampCopiesEverythingIntoAStampedRoot)
{
    BuildDocs(tree);
    const QString out = tree.path(QStringLiteral("out"));
    // The first run fills out/Docs, so the forced run below has nothing newer to copy.
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 0, false, false);
    SetClockForTesting([] { return FixedTime(2); });
    h.counters = {};
    // The forced flag (the last argument) copies all five files into the stamped root, although
    // none is newer than its copy.
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 0, true, true);
    EXPECT_EQ(ReadTree(out + QStringLiteral("/Docs - QV - 2024-03-07 14-07-08")),
              ReadTree(tree.path(QStringLiteral("src/Docs"))));
    EXPECT_EQ(h.counters.filescopied, 5u);
}

TEST_F(FolderWalk, LatestOnlyEntersOnlyRecentlyChangedBranches)
{
    // Recent means one hour before the fixed now, and old means three days before.
    const QDateTime now = FixedTime(10);
    SetClockForTesting([now] { return now; });
    const QDateTime recent = now.addSecs(-3600), old = now.addDays(-3);
    // Old has an old time, so its recent file is never reached. New is recent, so its Sub is
    // entered, but only Sub's recent file goes. old.txt is passed over by its own time.
    tree.file(QStringLiteral("src/recent.txt"), "r", recent)
        .file(QStringLiteral("src/old.txt"), "o", old)
        .file(QStringLiteral("src/Old/recent-in-old.txt"), "x", recent)
        .file(QStringLiteral("src/New/Sub/recent-deep.txt"), "d", recent)
        .file(QStringLiteral("src/New/Sub/old-deep.txt"), "d", old)
        .setFolderTime(QStringLiteral("src/Old"), old)
        .setFolderTime(QStringLiteral("src/New/Sub"), old) // entered anyway: New changed
        .setFolderTime(QStringLiteral("src/New"), recent);
    h.counters.latestonly = true;
    const QString out = tree.path(QStringLiteral("out"));
    h.engine.process(tree.path(QStringLiteral("src")), out, 0, true, 2, false, false);
    EXPECT_EQ(ReadTree(out), Files({"src/recent.txt=r", "src/New/Sub/recent-deep.txt=d"},
                                   {"src", "src/New", "src/New/Sub"}));
    EXPECT_EQ(h.counters.filesprocessed, 2u); // passed-over files are not counted anywhere
    EXPECT_EQ(h.counters.filesskipped, 0u);
}

TEST_F(FolderWalk, DestinationFolderThatCannotBeMadeIsListedOnce)
{
    BuildDocs(tree);
    // A file named blocker means no folder can be made below it.
    tree.file(QStringLiteral("blocker"), "a file where a folder should go");
    const QString dest = tree.path(QStringLiteral("blocker/out"));
    h.engine.process(tree.path(QStringLiteral("src/Docs")), dest, 0, false, 0, false, false);
    // The second destination differs from the first only in letter case. Both count as failed
    // folders, but the list holds only the first.
    h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("blocker/OUT")), 0,
                     false, 0, false, false);
    EXPECT_EQ(h.counters.foldersfailed, 2u);
    EXPECT_EQ(h.counters.failedentries,
              QStringList{QStringLiteral("Folder: ") + dest + QStringLiteral("/Docs")});
    EXPECT_EQ(h.counters.filesprocessed, 0u);
}

TEST_F(FolderWalk, UnlistableSourceFolderIsAFailureNotAnEmptyFolder)
{
    BuildDocs(tree);
    const QString out = tree.path(QStringLiteral("out"));
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 0, true, 0, false, false);
    const Tree before = ReadTree(out);
    // The trailing slash is part of the key, matching how the fault hook is named the folder.
    const QString unlistable = tree.path(QStringLiteral("src/Docs/A/"));
    platform::FileFaults faults;
    faults.listFolder = [unlistable](const QString &folder) { return folder == unlistable ? EACCES : 0; };
    platform::SetFileFaultsForTesting(faults);
    h.counters = {};
    // Propagate 2 would remove destination entries missing from the source, so an unlistable
    // folder must not look empty.
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 0, true, 2, false, false);
    EXPECT_EQ(ReadTree(out), before); // its destination copy is not mirrored away
    EXPECT_EQ(h.counters.foldersfailed, 1u);
    EXPECT_EQ(h.counters.failedentries,
              QStringList{QStringLiteral("Folder: ") + tree.path(QStringLiteral("src/Docs/A")) +
                          QStringLiteral("    - [Permission denied]")});
    // top.txt, top.doc and B/b.doc; A and its subfolder A1 are left out.
    EXPECT_EQ(h.counters.filescopied, 3u); // the rest of the tree still goes
}

TEST_F(FolderWalk, LinksAreRecreatedNeverFollowed)
{
    tree.file(QStringLiteral("src/Docs/a.txt"), "a")
        .link(QStringLiteral("src/Docs/loop"), "..")
        .link(QStringLiteral("src/Docs/to-file"), "a.txt")
        .link(QStringLiteral("src/Docs/dangling"), "nowhere");
    const QString out = tree.path(QStringLiteral("out"));
    // The second run with copytype 1 finds the copies already made and skips all four entries.
    for (int run = 0; run < 2; ++run) {
        h.counters = {};
        h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 0, false, false);
    }
    Tree expected = Files({"Docs/a.txt=a"}, {"Docs"});
    // Each link comes out as a link with the same target text; the ".." loop is never entered.
    expected[QStringLiteral("Docs/loop")] = Node{NodeKind::Link, "..", 0};
    expected[QStringLiteral("Docs/to-file")] = Node{NodeKind::Link, "a.txt", 0};
    expected[QStringLiteral("Docs/dangling")] = Node{NodeKind::Link, "nowhere", 0};
    EXPECT_EQ(ReadTree(out), expected);
    EXPECT_EQ(h.counters.filesskipped, 4u); // the second run found the links' copies as new as they are
}

// One link placed in the destination and pointing out of it, with the copy mode to run against it.
struct DestinationLinkCase
{
    const char *name;
    const char *link;   // below the destination, pointing at the folder "elsewhere" (or its file)
    // An empty target makes the link point at the elsewhere folder itself.
    const char *target; // below "elsewhere"
    quint8 copytype;
    quint8 propagate;
};

TEST_F(FolderWalk, LinksInTheDestinationAreReplacedNeverWrittenThrough)
{
    BuildDocs(tree);
    const DestinationLinkCase cases[] = {
        {"a subfolder", "out/Docs/A", "", 0, 0},
        {"a deeper subfolder, mirrored", "out/Docs/A/A1", "", 1, 2},
        {"the item's own folder", "out/Docs", "", 0, 0},
        {"the item's own folder, mirrored", "out/Docs", "", 1, 2},
        {"a file", "out/Docs/top.txt", "top.txt", 0, 0},
        {"a file, with copy if newer", "out/Docs/top.txt", "top.txt", 1, 2},
    };
    for (const DestinationLinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder destination;
        // What lies elsewhere shares names with the source, so copies and deletions through the link show.
        destination.file(QStringLiteral("elsewhere/top.txt"), "precious", FixedTime(5))
            .file(QStringLiteral("elsewhere/a.txt"), "precious a", FixedTime(5))
            .file(QStringLiteral("elsewhere/mine.txt"), "mine", FixedTime(5))
            .link(QString::fromUtf8(c.link), platform::EncodeFileName(destination.path(
                                                 QStringLiteral("elsewhere/") + QLatin1String(c.target))));
        const Tree elsewhere = ReadTree(destination.path(QStringLiteral("elsewhere")));
        h.counters = {};
        h.engine.process(tree.path(QStringLiteral("src/Docs")), destination.path(QStringLiteral("out")),
                         c.copytype, true, c.propagate, false, false);
        // elsewhere must be unchanged, with no copy, overwrite or deletion through the link. The
        // link's place in out/Docs must hold a real copy of the source.
        EXPECT_EQ(ReadTree(destination.path(QStringLiteral("elsewhere"))), elsewhere);
        EXPECT_EQ(ReadTree(destination.path(QStringLiteral("out/Docs"))),
                  ReadTree(tree.path(QStringLiteral("src/Docs"))));
        EXPECT_EQ(h.counters.filescopied, 5u);
        EXPECT_EQ(h.counters.filesfailed + h.counters.foldersfailed, 0u);
    }
}

TEST_F(FolderWalk, TheDestinationAsTypedIsFollowed)
{
    BuildDocs(tree);
    // out is a link to drive, as a mount point might be.
    tree.folder(QStringLiteral("drive")).link(QStringLiteral("out"), "drive");
    h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("out")), 0, false, 0,
                     false, false);
    // The trailing slash on the source puts A's contents straight into drive, next to the Docs
    // folder from the first call.
    h.engine.process(tree.path(QStringLiteral("src/Docs/A/")), tree.path(QStringLiteral("out/")), 0, false, 0,
                     false, false);
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("drive"))),
              Files({"Docs/top.txt=top.txt", "Docs/top.doc=top.doc", "a.txt=A/a.txt"}, {"Docs"}));
    // The typed link itself is left a link; the copies went through it into drive.
    EXPECT_EQ(platform::StatNoFollow(tree.path(QStringLiteral("out")))->kind, platform::EntryKind::Link);
}

TEST_F(FolderWalk, FifoIsPassedOverWithoutCount)
{
    // A named pipe sits beside a regular file.
    tree.file(QStringLiteral("src/a.txt"), "a").fifo(QStringLiteral("src/pipe"));
    const QString out = tree.path(QStringLiteral("out"));
    h.engine.process(tree.path(QStringLiteral("src")), out, 0, true, 0, false, false);
    EXPECT_EQ(ReadTree(out), Files({"src/a.txt=a"}, {"src"}));
    EXPECT_EQ(h.counters.filesprocessed, 1u);
    // The pipe is logged as passed over and is not counted as processed.
    EXPECT_TRUE(h.LogTexts().contains(QStringLiteral("Passed over ") + tree.path(QStringLiteral("src/pipe")) +
                                      QStringLiteral("    - [not a regular file]")));
}

TEST_F(FolderWalk, NamesThatAreNotUtf8AreCopiedExactly)
{
    // The name's bytes are not valid UTF-8; DecodeFileName turns them into a QString that
    // EncodeFileName must turn back into the same bytes.
    const QString odd = platform::DecodeFileName(QByteArray("caf\xe9-\xff.txt"));
    tree.file(QStringLiteral("src/") + odd, "bytes");
    const QString out = tree.path(QStringLiteral("out"));
    h.engine.process(tree.path(QStringLiteral("src")), out, 0, true, 0, false, false);
    // Lookup uses the same decoded name, so the copy must carry the exact source bytes.
    EXPECT_EQ(ReadTree(out), (Tree{{QStringLiteral("src"), Node{NodeKind::Folder, {}, 0}},
                                   {QStringLiteral("src/") + odd, Node{NodeKind::File, "bytes", 0}}}));
}

TEST_F(FolderWalk, FilesLabelEvery33Files)
{
    for (int i = 0; i < 70; ++i)
        tree.file(QStringLiteral("src/f%1").arg(i), "x");
    h.engine.process(tree.path(QStringLiteral("src")), tree.path(QStringLiteral("out")), 0, false, 0, false,
                     false);
    // The count is shown at 33 and 66 of the 70 files, and at no other point.
    EXPECT_EQ(h.view.numFilesShown, (std::vector<quint64>{33, 66}));
    EXPECT_EQ(h.view.labels[engine::RunLabel::copyinglabel], QStringLiteral("Comparing"));
}

TEST_F(FolderWalk, StopEndsTheWalkAfterTheCurrentFile)
{
    BuildDocs(tree);
    int pumps = 0;
    // The stop request comes on the very first pump, while the first file is still being handled.
    h.view.onPump = [&] {
        if (++pumps == 1)
            h.counters.stoprequested = true;
    };
    h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("out")), 0, true, 0,
                     false, false);
    EXPECT_EQ(h.counters.filesprocessed, 1u);
    EXPECT_EQ(h.counters.filescopied, 0u); // stopped before its copy could count
    // After a stop, the view's quit button reads "&Quit".
    EXPECT_EQ(h.view.quitCaption, QStringLiteral("&Quit"));
}

TEST(Timestampedfolder, PlacesFoldersInTheStampedTree)
{
    // A folder at or under the root gets the root's name plus this suffix, and the rest of its
    // path is kept below. Trailing slashes and surrounding spaces in the root are ignored. Any
    // other folder is returned unchanged, and the match is case-sensitive. An empty root changes
    // nothing.
    const QString suffix = QStringLiteral(" - QV - 2024-01-31 14-05-09");
    struct Case
    {
        const char *folder, *root, *expected;
    } cases[] = {
        {"/b/Docs/Letters", "/b/Docs", "/b/Docs - QV - 2024-01-31 14-05-09/Letters"},
        {"/b/Docs/Letters", "/b/Docs/", "/b/Docs - QV - 2024-01-31 14-05-09/Letters"},
        {"/b/Docs", " /b/Docs ", "/b/Docs - QV - 2024-01-31 14-05-09"},
        {"/b/Other", "/b/Docs", "/b/Other"},
        {"/b/docs/x", "/b/Docs", "/b/docs/x"}, // case matters here
        {"/b/Docs/x", "", "/b/Docs/x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timestampedfolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.root), suffix),
                  QString::fromUtf8(c.expected))
            << c.folder << " under " << c.root;
}

} // namespace
} // namespace tessel::test
