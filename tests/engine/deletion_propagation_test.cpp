/*
 * Runs the engine through EngineHarness over temporary trees built with TreeBuilder and checks how
 * a mirror run removes destination entries the source no longer has. Such entries go to the trash,
 * links are removed as links, and an empty source root or a stop request limits what goes.
 * Destination names must match source names byte for byte, also on a mounted volume that ignores
 * case. Each test calls process with its own copy type, recursion and propagation, then compares
 * ReadTree maps and the harness counters.
 */
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "support/case_insensitive_volume.h"
#include "support/engine_harness.h"
#include "support/test_environment.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace tessel::test {
namespace {

// Trashed entries land in Trash/files under the generic data location, the freedesktop trash
// layout; tests read this folder back to see what a mirror moved.
QString TrashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}

// A source Docs and its earlier copy under out/Docs, which holds what the source has since lost.
class DeletionPropagation : public ::testing::Test
{
protected:
    // The destination holds every source file plus stale ones. REPORT.DOC differs from Report.doc
    // only in case and content, so byte-for-byte matching must treat it as stale. Old holds a
    // nested tree ending in the empty .git/objects pair, so that folder removal at several depths
    // is counted.
    void SetUp() override
    {
        tree.file(QStringLiteral("src/Docs/keep.txt"), "keep")
            .file(QStringLiteral("src/Docs/Report.doc"), "report")
            .file(QStringLiteral("src/Docs/A/a.txt"), "a");
        tree.file(QStringLiteral("out/Docs/keep.txt"), "keep")
            .file(QStringLiteral("out/Docs/REPORT.DOC"), "old report") // another name than Report.doc
            .file(QStringLiteral("out/Docs/gone.txt"), "gone")
            .file(QStringLiteral("out/Docs/A/a.txt"), "a")
            .file(QStringLiteral("out/Docs/A/gone-too.txt"), "gone too")
            .file(QStringLiteral("out/Docs/Old/x.txt"), "x")
            .file(QStringLiteral("out/Docs/Old/Deeper/y.txt"), "y")
            .folder(QStringLiteral("out/Docs/Old/.git/objects"));
    }
    // Clears any file faults set for testing so none outlive this test.
    void TearDown() override { platform::SetFileFaultsForTesting({}); }
    void Run(quint8 copytype, bool recurse, quint8 propagate, bool keepprev = false,
             const char *source = "src/Docs")
    {
        h.engine.process(tree.path(QString::fromUtf8(source)), tree.path(QStringLiteral("out")), copytype,
                         recurse, propagate, keepprev, false);
    }
    // The copy of src/Docs lands in out/Docs; every expectation compares against this map of
    // relative paths to nodes.
    Tree Out() const { return ReadTree(tree.path(QStringLiteral("out/Docs"))); }

    TreeBuilder tree;
    EngineHarness h;
};

// gone.txt is made read-only first, to show that mode 0444 does not keep it from the trash.
TEST_F(DeletionPropagation, MirrorsTheSourceIntoTheTrash)
{
    ASSERT_EQ(
        ::chmod(platform::EncodeFileName(tree.path(QStringLiteral("out/Docs/gone.txt"))).constData(), 0444),
        0);
    Run(1, true, 2);
    EXPECT_EQ(Out(), (Tree{{QStringLiteral("keep.txt"), FileNode("keep")},
                           {QStringLiteral("Report.doc"), FileNode("report")},
                           {QStringLiteral("A"), FolderNode()},
                           {QStringLiteral("A/a.txt"), FileNode("a")}}));
    EXPECT_EQ(h.counters.filesdeleted, 5u);   // REPORT.DOC, gone.txt, gone-too.txt, x.txt, y.txt
    EXPECT_EQ(h.counters.foldersdeleted, 4u); // Old, Deeper, .git, objects
    // Each removed file name must appear exactly once among the trash's files.
    const Tree trash = ReadTree(TrashFiles());
    for (const char *name : {"REPORT.DOC", "gone.txt", "gone-too.txt", "x.txt", "y.txt"})
        EXPECT_EQ(trash.count(QString::fromUtf8(name)), 1u) << name;
    // A second run has nothing left to delete.
    h.counters = {};
    Run(1, true, 2);
    EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted, 0u);
}

TEST_F(DeletionPropagation, VerboseLinesNameRemovedFolders)
{
    // Propagate is 1 here rather than 2; the check is on the texts the harness logged, not on the
    // tree.
    Run(1, true, 1);
    const QStringList texts = h.LogTexts();
    // Only a folder that was empty when first tried gets its own line.
    const QString line = QStringLiteral("Deleted folder ") + tree.path(QStringLiteral("out/Docs/Old"));
    EXPECT_TRUE(texts.contains(line + QStringLiteral("/.git/objects")));
    EXPECT_FALSE(texts.contains(line));
    // Deleted at the first attempt: no "Deleted " line for the file.
    EXPECT_FALSE(texts.contains(QStringLiteral("Deleted ") + tree.path(QStringLiteral("out/Docs/gone.txt"))));
}

// One run setting under which the mirror must leave every folder alone. filesdeleted is how many
// files may still go. latestonly is set on the counters before the run, not passed to process.
struct NoDeletionCase
{
    const char *name;
    quint8 copytype;
    bool recurse;
    quint8 propagate;
    bool keepprev;
    bool latestonly;
    const char *source;
    quint64 filesdeleted;
};

TEST_F(DeletionPropagation, WhenNothingOrOnlyFilesAreDeleted)
{
    // keepprev true stands for the destination-timestamp case, and a wildcard source also turns
    // mirroring off. Only the run without subfolders deletes, and then just the two stale
    // top-level files, REPORT.DOC and gone.txt.
    const NoDeletionCase cases[] = {
        {"propagation off", 1, true, 0, false, false, "src/Docs", 0},
        {"destination timestamp", 1, true, 2, true, false, "src/Docs", 0},
        {"latest-only run", 1, true, 2, false, true, "src/Docs", 0},
        {"wildcard source", 1, true, 2, false, false, "src/Docs/*.*", 0},
        {"without subfolders only files go", 1, false, 2, false, false, "src/Docs", 2},
    };
    for (const NoDeletionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Counters are reset for each case but the tree is not rebuilt. Only the last case deletes
        // anything, so every earlier case sees the tree as SetUp made it.
        h.counters = {};
        h.counters.latestonly = c.latestonly;
        Run(c.copytype, c.recurse, c.propagate, c.keepprev, c.source);
        EXPECT_EQ(h.counters.filesdeleted, c.filesdeleted);
        EXPECT_EQ(h.counters.foldersdeleted, 0u);
        // Old/Deeper/y.txt surviving shows that no case reached into a stale subfolder.
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Docs"))).count(QStringLiteral("Old/Deeper/y.txt")),
                  1u);
    }
}

// Both links point at a folder outside the backup. Removing them must not touch letter.txt,
// neither through the link at the top nor through the one inside the deleted Old tree.
TEST_F(DeletionPropagation, LinksAreRemovedAsLinksNeverThrough)
{
    TreeBuilder outside;
    outside.file(QStringLiteral("precious/letter.txt"), "keep me");
    const QByteArray target = platform::EncodeFileName(outside.path(QStringLiteral("precious")));
    tree.link(QStringLiteral("out/Docs/to-precious"), target)
        .link(QStringLiteral("out/Docs/Old/also"), target);
    Run(1, true, 2);
    // The outside tree is compared whole, so any file trashed or removed there fails the test.
    EXPECT_EQ(ReadTree(outside.root()), (Tree{{QStringLiteral("precious"), FolderNode()},
                                              {QStringLiteral("precious/letter.txt"), FileNode("keep me")}}));
    EXPECT_EQ(Out().count(QStringLiteral("to-precious")), 0u);
    EXPECT_EQ(Out().count(QStringLiteral("Old")), 0u);
}

// A source root with no entries counts as a failed folder: out/Docs stays as it was and one
// failure entry gives the reason. Mirroring an empty root would otherwise remove every copy under
// it.
TEST_F(DeletionPropagation, EmptySourceRootDeletesNothing)
{
    TreeBuilder empty;
    empty.folder(QStringLiteral("Docs"));
    const Tree before = Out();
    // The empty root is also named Docs, so the run targets the fixture's out/Docs.
    h.engine.process(empty.path(QStringLiteral("Docs")), tree.path(QStringLiteral("out")), 1, true, 2, false,
                     false);
    EXPECT_EQ(Out(), before);
    EXPECT_EQ(h.counters.foldersfailed, 1u);
    EXPECT_EQ(h.counters.failedentries,
              QStringList{QStringLiteral("Folder: ") + empty.path(QStringLiteral("Docs")) +
                          QStringLiteral("    - [the source folder is empty; nothing was deleted]")});
}

// Unlike an empty root, an empty subfolder is mirrored: stale.txt goes and no folder counts as
// failed.
TEST_F(DeletionPropagation, EmptySubfolderIsMirroredAsUsual)
{
    tree.folder(QStringLiteral("src/Docs/Empty")).file(QStringLiteral("out/Docs/Empty/stale.txt"), "stale");
    Run(1, true, 2);
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Docs/Empty"))), Tree{});
    EXPECT_EQ(h.counters.foldersfailed, 0u);
}

TEST_F(DeletionPropagation, StopInTheMiddleLeavesTheRest)
{
    // Thirty more files in Old make the deletion phase long enough for a stop request to arrive in
    // the middle of it.
    for (int i = 0; i < 30; ++i)
        tree.file(QStringLiteral("out/Docs/Old/many%1.txt").arg(i), "m");
    // The view's pump callback is called during the run. Once five files are deleted it requests a
    // stop, and the run must end within a few more files, before any folder is removed.
    h.view.onPump = [this] {
        if (h.counters.filesdeleted == 5)
            h.counters.stoprequested = true;
    };
    Run(1, true, 2);
    EXPECT_GE(h.counters.filesdeleted, 5u);
    EXPECT_LT(h.counters.filesdeleted, 10u);
    EXPECT_EQ(h.counters.foldersdeleted, 0u);
    // Old survives because not all of its files were removed.
    EXPECT_EQ(Out().count(QStringLiteral("Old")), 1u);
    // The mirror deletes once the walk has ended (the deletion guard sees the whole item first): the
    // one new file, Report.doc, was copied before Stop was pressed.
    EXPECT_EQ(h.counters.filescopied, 1u);
}

TEST_F(DeletionPropagation, ReadOnlyFoldersInsideADeletedTreeGoToo)
{
    // Deeper is made read-only (0555), which by itself keeps y.txt from being unlinked; the whole
    // Old tree must still go.
    ASSERT_EQ(
        ::chmod(platform::EncodeFileName(tree.path(QStringLiteral("out/Docs/Old/Deeper"))).constData(), 0555),
        0);
    Run(1, true, 2);
    EXPECT_EQ(Out().count(QStringLiteral("Old")), 0u);
}

TEST_F(DeletionPropagation, ManyNamesInOneFolder)
{
    // The lookup is hashed; this shows it gives the same answers as a search through the list would.
    for (int i = 0; i < 600; ++i) {
        // n0 to n599 exist on both sides and must all be kept.
        tree.file(QStringLiteral("src/Docs/Big/n%1").arg(i), "s");
        tree.file(QStringLiteral("out/Docs/Big/n%1").arg(i), "s");
        // Every hundredth index adds extra%1 and N%1, which differs from n%1 only in case: six of
        // each, all stale.
        if (i % 100 == 0)
            tree.file(QStringLiteral("out/Docs/Big/extra%1").arg(i), "e")
                .file(QStringLiteral("out/Docs/Big/N%1").arg(i), "e");
    }
    Run(1, true, 2);
    int kept = 0;
    // Only names starting with a lowercase n are counted, so a surviving N file would not show
    // here but would push the size check below above 600.
    for (const auto &[name, node] : ReadTree(tree.path(QStringLiteral("out/Docs/Big"))))
        kept += name.startsWith(QLatin1Char('n'));
    EXPECT_EQ(kept, 600);
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Docs/Big"))).size(), 600u);
    // 5 stale files from SetUp, 6 extra files and 6 N files.
    EXPECT_EQ(h.counters.filesdeleted, 5u + 6u + 6u);
    EXPECT_TRUE(h.view.labelHistory[engine::RunLabel::filelabel].contains(QStringLiteral(".")));
}

// source and destinationBefore list the entries below Docs. destinationAfter is the expected
// out/Docs after both runs, and filescopied is what the first run copies.
struct CaseCase
{
    const char *name;
    Tree source, destinationBefore; // below Docs
    quint8 propagate;
    Tree destinationAfter;
    quint64 filescopied;
};

// Each case gets a fresh tree and harness. Destination files are written with FixedTime(1).
TEST(DestinationNames, MatchSourceNamesByteForByte)
{
    const Tree renamedFile{{QStringLiteral("report.doc"), FileNode("report")}};
    const Tree staleSpelling{{QStringLiteral("Report.doc"), FileNode("report")}};
    const Tree renamedFolder{{QStringLiteral("sub"), FolderNode()},
                             {QStringLiteral("sub/x.txt"), FileNode("x")}};
    const Tree staleFolder{{QStringLiteral("Sub"), FolderNode()},
                           {QStringLiteral("Sub/x.txt"), FileNode("x")}};
    Tree both = staleFolder;
    // both holds Sub and sub together: the expected result when propagation is off and the stale
    // spelling stays.
    both.insert(renamedFolder.begin(), renamedFolder.end());
    // In the last case, with propagate 0, a.txt is copied beside A.TXT: the two spellings are
    // separate files, so A.TXT neither blocks nor replaces the copy.
    const CaseCase cases[] = {
        {"a renamed file leaves no stale spelling behind", renamedFile, staleSpelling, 2, renamedFile, 1},
        {"a renamed folder leaves no stale spelling behind", renamedFolder, staleFolder, 2, renamedFolder, 1},
        {"without mirroring both spellings stay", renamedFolder, staleFolder, 0, both, 1},
        {"a newer copy under another spelling is another file",
         {{QStringLiteral("a.txt"), FileNode("source")}},
         {{QStringLiteral("A.TXT"), FileNode("newer")}},
         0,
         {{QStringLiteral("a.txt"), FileNode("source")}, {QStringLiteral("A.TXT"), FileNode("newer")}},
         1},
    };
    for (const CaseCase &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        EngineHarness h;
        // Folder nodes become folders and file nodes become files under src/Docs; one map may hold
        // a folder and the files inside it.
        for (const auto &[name, node] : c.source)
            node.kind == NodeKind::Folder ? tree.folder(QStringLiteral("src/Docs/") + name)
                                          : tree.file(QStringLiteral("src/Docs/") + name, node.content);
        for (const auto &[name, node] : c.destinationBefore)
            node.kind == NodeKind::Folder
                ? tree.folder(QStringLiteral("out/Docs/") + name)
                : tree.file(QStringLiteral("out/Docs/") + name, node.content, FixedTime(1));
        // Twice: a second run finds nothing more to do.
        for (int run = 0; run < 2; ++run) {
            h.counters = {};
            h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("out")), 1, true,
                             c.propagate, false, false);
            // The second run copies nothing, so the names the first run left are ones the engine
            // takes as up to date.
            EXPECT_EQ(h.counters.filescopied, run == 0 ? c.filescopied : 0u);
        }
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Docs"))), c.destinationAfter);
    }
}

// On a volume that ignores case, the destination's spellings are changed by hand after a first
// run. The mirror must bring back the source's spellings without copying unchanged files, deleting
// anything or failing.
TEST(DestinationNames, MirrorOntoAFileSystemThatIgnoresCaseConverges)
{
    CaseInsensitiveVolume volume;
    if (const QString reason = volume.Mount(); !reason.isEmpty())
        GTEST_SKIP() << "no file system that ignores case could be mounted: " << reason.toStdString();
    TreeBuilder tree;
    EngineHarness h;
    // The copies as an earlier run made them, before the source renamed and changed some of them.
    tree.file(QStringLiteral("src/Docs/report.doc"), "report")
        .file(QStringLiteral("src/Docs/notes.txt"), "notes")
        .file(QStringLiteral("src/Docs/sub/x.txt"), "x");
    const QString out = volume.root() + QStringLiteral("/out");
    h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 2, false, false);
    // QFile::rename refuses a target that already exists, and on this volume Report.doc already
    // exists as report.doc. Each change of case therefore goes through tmp.
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/report.doc"), out + QStringLiteral("/Docs/tmp")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/tmp"), out + QStringLiteral("/Docs/Report.doc")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/notes.txt"), out + QStringLiteral("/Docs/tmp")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/tmp"), out + QStringLiteral("/Docs/NOTES.TXT")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/sub"), out + QStringLiteral("/Docs/tmp")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/Docs/tmp"), out + QStringLiteral("/Docs/Sub")));
    // Only notes.txt changes in the source, so it is the one copy the next run makes.
    tree.file(QStringLiteral("src/Docs/notes.txt"), "notes, changed", FixedTime(1));
    // Sub/x.txt is found under the new spelling, so the volume keeps the case it was given.
    ASSERT_TRUE(ReadTree(out + QStringLiteral("/Docs")).count(QStringLiteral("Sub/x.txt")));

    const Tree expected{{QStringLiteral("report.doc"), FileNode("report")},
                        {QStringLiteral("notes.txt"), FileNode("notes, changed")},
                        {QStringLiteral("sub"), FolderNode()},
                        {QStringLiteral("sub/x.txt"), FileNode("x")}};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        h.counters = {};
        h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 2, false, false);
        EXPECT_EQ(ReadTree(out + QStringLiteral("/Docs")), expected);
        EXPECT_EQ(h.counters.filescopied, run == 0 ? 1u : 0u); // only the changed notes
        // Putting the spellings back counts neither as a deletion nor as a failure.
        EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted + h.counters.filesfailed, 0u);
    }
}

} // namespace
} // namespace tessel::test

namespace tessel::test {
namespace {

// Source folders A and a share one copy on a volume that ignores case. With propagation on, each
// would see the other's files as stale; the run must delete nothing and copy the three files only
// once, with 1 and with 8 workers.
TEST(DestinationNames, FoldersDifferingOnlyInCaseShareTheirCopyWhereCaseIsIgnored)
{
    CaseInsensitiveVolume volume;
    if (const QString reason = volume.Mount(); !reason.isEmpty())
        GTEST_SKIP() << "no file system that ignores case could be mounted: " << reason.toStdString();
    TreeBuilder tree;
    tree.file(QStringLiteral("src/Docs/A/x.txt"), "x")
        .file(QStringLiteral("src/Docs/a/y.txt"), "y")
        .file(QStringLiteral("src/Docs/a/deeper/z.txt"), "z");
    const QString trash = TrashFiles();
    std::vector<Tree> results;
    for (const int workers : {1, 8}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        // The trash is emptied for each worker count, so the later check covers only this pass.
        std::filesystem::remove_all(platform::EncodeFileName(trash).toStdString());
        // Each worker count writes into its own out folder, so the second pass starts from
        // nothing.
        const QString out = volume.root() + QStringLiteral("/out") + QString::number(workers);
        EngineHarness h;
        h.engine.SetWorkers(workers);
        // Each folder alone would mirror the other's files away, on every run: neither does.
        for (int run = 0; run < 3; ++run) {
            h.counters = {};
            h.engine.process(tree.path(QStringLiteral("src/Docs")), out, 1, true, 2, false, false);
            EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted, 0u);
            EXPECT_EQ(h.counters.filescopied, run == 0 ? 3u : 0u);
        }
        EXPECT_TRUE(ReadTree(trash).empty());
        Tree copy = ReadTree(out + QStringLiteral("/Docs"));
        // deeper is counted as its own entry, next to the folder and the three files.
        EXPECT_EQ(copy.size(), 5u); // one folder holding x.txt, y.txt and deeper/z.txt
        results.push_back(copy);
    }
    // One and eight workers must leave identical copies, so the result does not depend on which
    // folder is walked first.
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
} // namespace tessel::test
