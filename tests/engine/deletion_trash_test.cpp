/*
 * Checks where a mirror's stale destination entries end up. They go to the home trash under
 * XDG_DATA_HOME, or to a per-user .Trash folder at the top of a mounted drive. If the trash cannot
 * be used they stay, and each is reported as a failure with its reason. The fixture clears the
 * home trash before and after each test and gives src and out a shared keep.txt, so every other
 * destination file a test adds is stale. The last test runs a whole item through RunsHarness and
 * checks the summary line it logs.
 */
#include "platform/file_name_codec.h"
#include "runs_test_support.h"
#include "support/engine_harness.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace tessel::test {
namespace {

QString HomeTrash()
{
    // The raw XDG_DATA_HOME bytes are decoded the way the engine decodes file names.
    return platform::DecodeFileName(qgetenv("XDG_DATA_HOME") + "/Trash");
}

// Lets the tests name files with bytes that need not be UTF-8.
QString Bytes(const QByteArray &name)
{
    return platform::DecodeFileName(name);
}

void RemoveHomeTrash()
{
    // Works on the encoded bytes, so names in the trash that are not UTF-8 are reached too.
    std::filesystem::remove_all(std::string(platform::EncodeFileName(HomeTrash()).constData()));
}

// Mirrors src/Docs into out/Docs, whose stale entries must go to the trash whatever their names.
class DeletionIntoTheTrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoveHomeTrash();
        tree.file(QStringLiteral("src/Docs/keep.txt"), "keep")
            .file(QStringLiteral("out/Docs/keep.txt"), "keep");
    }
    void TearDown() override { RemoveHomeTrash(); }
    void Mirror()
    {
        h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("out")), 1, true, 2,
                         false, false);
    }
    Tree Out() const { return ReadTree(tree.path(QStringLiteral("out/Docs"))); }

    TreeBuilder tree;
    EngineHarness h;
};

TEST_F(DeletionIntoTheTrash, NamesOfEveryLengthAndEncodingGoAndAreCounted)
{
    // Names of 246 to 255 bytes leave no room for ".trashinfo"; names that are not UTF-8 are bytes.
    const QString longest = Bytes(QByteArray(251, 'z') + ".txt");
    // 246 bytes plus the 10 of .trashinfo make 256, one over the usual 255-byte name limit. 251
    // z's plus .txt is exactly 255.
    const QString shortestTooLong = Bytes(QByteArray(246, 'y'));
    const QString undecodable = Bytes("caf\xe9 \xff.doc");
    const QString undecodableFolder = Bytes("Old \xfe");
    tree.file(QStringLiteral("out/Docs/") + longest, "long")
        .file(QStringLiteral("out/Docs/") + shortestTooLong, "246")
        .file(QStringLiteral("out/Docs/") + undecodable, "latin-1")
        .file(QStringLiteral("out/Docs/") + undecodableFolder + QLatin1Char('/') + longest, "inside");

    Mirror();

    // Only keep.txt is left: four files went, three at the top and one inside, and so did the
    // folder with the undecodable name.
    EXPECT_EQ(Out(), (Tree{{QStringLiteral("keep.txt"), Node{NodeKind::File, "keep", 0}}}));
    EXPECT_EQ(h.counters.filesdeleted, 4u);
    EXPECT_EQ(h.counters.foldersdeleted, 1u);
    EXPECT_EQ(h.counters.filesfailed, 0u);
    EXPECT_TRUE(h.counters.failedentries.isEmpty());
    const Tree trash = ReadTree(HomeTrash());
    EXPECT_EQ(trash.count(QStringLiteral("files/") + undecodable), 1u);
    EXPECT_EQ(trash.count(QStringLiteral("info/") + undecodable + QStringLiteral(".trashinfo")), 1u);
    // Four .trashinfo files for four files. The deleted folder adds none, so its file went to the
    // trash on its own.
    qsizetype infoFiles = 0;
    for (const auto &[path, node] : trash)
        infoFiles += path.startsWith(QLatin1String("info/"));
    EXPECT_EQ(infoFiles, 4);
}

TEST_F(DeletionIntoTheTrash, AFileTheTrashRefusesIsAFailureWithItsReason)
{
    // The home trash's place is taken by a file: nothing can go there.
    RemoveHomeTrash();
    // With a plain file in the trash's place every move fails, so both files must stay and each is
    // reported with the same reason.
    tree.file(QStringLiteral("out/Docs/stale.txt"), "stale")
        .file(QStringLiteral("out/Docs/Old/inner.txt"), "in");
    {
        QFile blocker(HomeTrash());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    Mirror();

    const QString stale = tree.path(QStringLiteral("out/Docs/stale.txt"));
    const QString inner = tree.path(QStringLiteral("out/Docs/Old/inner.txt"));
    const QString reason =
        QStringLiteral("the trash folder ") + HomeTrash() + QStringLiteral(" is not a folder");
    EXPECT_EQ(Out().size(), 4u); // keep.txt, stale.txt, Old, Old/inner.txt: nothing lost
    EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted, 0u);
    EXPECT_EQ(h.counters.filesfailed, 2u);
    // A failure entry separates path and reason with a carriage return, while the log line below
    // uses four spaces.
    EXPECT_EQ(h.counters.failedentries,
              (QStringList{QStringLiteral("File: ") + stale + QStringLiteral("\r    - [not deleted: ") +
                               reason + QLatin1Char(']'),
                           QStringLiteral("File: ") + inner + QStringLiteral("\r    - [not deleted: ") +
                               reason + QLatin1Char(']')}));
    EXPECT_TRUE(h.LogTexts().contains(QStringLiteral("Failed to delete ") + stale +
                                      QStringLiteral("    - [") + reason + QLatin1Char(']')));
    RemoveHomeTrash();
}

TEST_F(DeletionIntoTheTrash, OnADrivesTopTheDrivesTrashIsUsedAndLeftAlone)
{
    // Mounts a 1 MB tmpfs at out/Docs so that it is the top of a drive. The stale file must go
    // into .Trash-<uid> on that drive, and the home trash must never be created.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString top = tree.path(QStringLiteral("out/Docs"));
    if (::mount("tmpfs", platform::EncodeFileName(top).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // The destructor detaches the mount on every way out of the test, a failed ASSERT included.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{platform::EncodeFileName(top)};
    tree.file(QStringLiteral("out/Docs/keep.txt"), "keep")
        .file(QStringLiteral("out/Docs/Old/stale.txt"), "stale");

    Mirror();
    // The expected per-user trash name uses the real uid.
    const QString ownTrash = QStringLiteral(".Trash-") + QString::number(::getuid());
    EXPECT_EQ(h.counters.filesdeleted, 1u);
    EXPECT_EQ(h.counters.foldersdeleted, 1u);
    const Tree afterFirst = Out();
    EXPECT_EQ(afterFirst.count(ownTrash + QStringLiteral("/files/stale.txt")), 1u);
    EXPECT_EQ(afterFirst.count(ownTrash + QStringLiteral("/info/stale.txt.trashinfo")), 1u);
    EXPECT_EQ(afterFirst.count(QStringLiteral("Old")), 0u);
    EXPECT_FALSE(QFile::exists(HomeTrash()));

    // The source has no trash folder; the next mirror must not take the drive's trash apart.
    h.counters = {};
    Mirror();
    EXPECT_EQ(Out(), afterFirst);
    EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted + h.counters.filesfailed, 0u);
}

// Runs a propagating item through the runs layer. The stale file has a 255-byte name, and the
// folder with the undecodable name holds a 254-byte name (250 r's plus .pdf). The summary must
// count that folder and both files.
TEST(MirrorRun, ReportsWhatWentToTheTrashWithLongAndUndecodableNames)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RemoveHomeTrash();
    TreeBuilder tree;
    tree.file(QStringLiteral("src/Docs/keep.txt"), "keep")
        .file(QStringLiteral("out/Docs/keep.txt"), "keep")
        .file(QStringLiteral("out/Docs/") + Bytes(QByteArray(255, 'q')), "long")
        .file(QStringLiteral("out/Docs/") + Bytes("Gone \xe9/") + Bytes(QByteArray(250, 'r')) +
                  QStringLiteral(".pdf"),
              "long too");
    RunsHarness h;
    titemrecord item = CopyItem(QStringLiteral("Mirror"), tree.path(QStringLiteral("src/Docs")),
                                tree.path(QStringLiteral("out")), dopropagate);
    // Copy if newer: keep.txt matches and is skipped, so the summary reads 0 copied and 1 skipped.
    item.btype = kCopyIfNewer;

    h.runs.backuponeitem(item, engine::RunWindowOwner::mainwindow, false, false);

    EXPECT_FALSE(h.run.backingup);
    ASSERT_GE(h.LogTexts().size(), 1);
    EXPECT_EQ(h.LogTexts().front(),
              QStringLiteral("Backed up Item \"Mirror\" - 0 files copied, 1 skipped, 0 failed. "
                             "\r1 folder and 2 files deleted from the destination."));
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Docs"))).size(), 1u);
    // No report is recorded for a run in which nothing failed.
    EXPECT_TRUE(h.windows.reports.empty());
    RemoveHomeTrash();
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tessel::test
