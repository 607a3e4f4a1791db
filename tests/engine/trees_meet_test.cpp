/*
 * Engine tests for sources and destinations that overlap. They call the engine directly and reuse
 * one harness across the runs of a test, resetting its counters before each run. TearDown deletes
 * the user's trash folder so that no test carries trashed entries over.
 */
#include "platform/file_name_codec.h"
#include "support/engine_harness.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

// An item whose destination lies inside its source, or whose source lies inside its destination: a copy
// never contains itself, and a mirror never deletes the source it copies.
namespace tessel::test {
namespace {

// The trash folder under the generic data location, the only one the tests clean up.
QString HomeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

class TreesMeet : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::filesystem::remove_all(platform::EncodeFileName(HomeTrash()).toStdString());
    }

    TreeBuilder tree;
    EngineHarness h;
};

TEST_F(TreesMeet, ADestinationInsideItsSourceIsLeftOutOfTheCopy)
{
    tree.file(QStringLiteral("src/a.txt"), "a").file(QStringLiteral("src/sub/b.txt"), "b");
    const QString source = tree.path(QStringLiteral("src"));
    const QString leftOut = QStringLiteral("Left out of the copy: ") + source +
                            QStringLiteral("/backup (the destination lies inside the source)");
    // A plain copy, then a mirror, then a plain copy again: the run after a mirror must still
    // leave the nested destination out.
    for (const quint8 propagate : {quint8(0), quint8(2), quint8(0)}) {
        SCOPED_TRACE(propagate ? "mirrored" : "copied");
        // Reset so that each run's counts stand alone.
        h.counters = {};
        h.engine.process(source, tree.path(QStringLiteral("src/backup")), 0, true, propagate, false, false);
        // The copy lands in backup/src and holds no backup folder of its own, so the copy never
        // contains itself.
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("src/backup"))),
                  (Tree{{QStringLiteral("src"), FolderNode()},
                        {QStringLiteral("src/a.txt"), FileNode("a")},
                        {QStringLiteral("src/sub"), FolderNode()},
                        {QStringLiteral("src/sub/b.txt"), FileNode("b")}}));
        EXPECT_EQ(h.counters.filescopied, 2u);
        EXPECT_EQ(h.counters.filesfailed + h.counters.foldersfailed + h.counters.filesdeleted, 0u);
    }
    // The notice about the left-out folder is logged once per run.
    EXPECT_EQ(h.LogTexts().count(leftOut), 3); // once for each run
}

TEST_F(TreesMeet, AMirrorNeverDeletesTheFolderThatHoldsItsSource)
{
    // The source lies inside the destination root, below a folder the source itself does not have.
    tree.file(QStringLiteral("out/Docs/stale.txt"), "stale")
        .file(QStringLiteral("out/Docs/Holder/Docs/x.txt"), "x")
        .file(QStringLiteral("out/Docs/Holder/other.txt"), "other");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        h.counters = {};
        // The copy of Holder/Docs lands in out/Docs. The mirror removes stale.txt, which the
        // source lacks, but keeps Holder, because Holder holds the source.
        h.engine.process(tree.path(QStringLiteral("out/Docs/Holder/Docs")), tree.path(QStringLiteral("out")),
                         1, true, 2, false, false);
        const Tree out = ReadTree(tree.path(QStringLiteral("out/Docs")));
        EXPECT_EQ(out.at(QStringLiteral("Holder/Docs/x.txt")), FileNode("x"));
        EXPECT_EQ(out.at(QStringLiteral("x.txt")), FileNode("x"));
        EXPECT_EQ(out.count(QStringLiteral("stale.txt")), 0u);
        // The first run copies x.txt; the second finds it already there.
        EXPECT_EQ(h.counters.filescopied, run == 0 ? 1u : 0u);
    }
}

TEST_F(TreesMeet, ADestinationThatIsTheSourceItselfIsAFailure)
{
    tree.file(QStringLiteral("drive/Docs/a.txt"), "a");
    const Tree before = ReadTree(tree.path(QStringLiteral("drive")));
    // The destination root, drive/Docs, is the source folder itself.
    h.engine.process(tree.path(QStringLiteral("drive/Docs")), tree.path(QStringLiteral("drive")), 0, true, 2,
                     false, false);
    // The whole tree is unchanged: nothing was copied, deleted or created.
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("drive"))), before);
    EXPECT_EQ(h.counters.foldersfailed, 1u);
    EXPECT_EQ(h.counters.failedentries,
              QStringList{QStringLiteral("Folder: ") + tree.path(QStringLiteral("drive/Docs")) +
                          QStringLiteral("    - [the destination is the source folder itself]")});
    EXPECT_EQ(h.counters.filescopied + h.counters.filesdeleted + h.counters.foldersdeleted, 0u);
}

} // namespace
} // namespace tessel::test
