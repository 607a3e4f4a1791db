// One run per destination at a time, and what a run that was stopped or kept out leaves behind: its
// summary says so, and its "only once" items keep their run for next time.
#include "engine/runs_destination_lock.h"

#include "runs_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

using engine::DestinationLock;
using engine::RunLabel;

class DestinationRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Summary and report texts are compared as English strings, so the locale is fixed here
        // and TearDown puts the C locale back for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // dst/old.txt is not in the source, so it survives unless the item's one-time deletion
        // actually ran.
        source.file("src/a.txt", "a").file("src/b.txt", "b").file("dst/old.txt", "o");
        group = h.AddGroup(QStringLiteral("Docs"),
                           {CopyItem("item", source.path("src/"), source.path("dst"), propagateonce)});
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Index 1 because AddGroup stores the group's title record at 0 and the items after it.
    const titemrecord &Item() const { return h.state.groups[static_cast<std::size_t>(group)][1]; }

    RunsHarness h;
    TreeBuilder source;
    int group = 0;
};

TEST_F(DestinationRuns, AnUnattendedRunIntoAFolderAnotherRunWritesFailsThatItem)
{
    // Holding this lock plays the part of another run writing into dst for the whole test.
    const DestinationLock other = DestinationLock::TryTake(source.path("dst"));
    ASSERT_TRUE(other.Held());
    QStringList report;
    // The report starts with a heading line and a blank line, so value(2) is the first numbered
    // entry.
    h.runs.SetReportOutput([&](const QStringList &lines) { report = lines; });
    h.state.unattendedrun = true;
    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(h.run.counters.filescopied, 0u);
    EXPECT_EQ(h.run.counters.foldersfailed, 1u);
    EXPECT_TRUE(QFileInfo::exists(source.path("dst/old.txt")));
    EXPECT_FALSE(QFileInfo::exists(source.path("dst/a.txt")));
    // The run was kept out, so its "only once" deletion is left for the next run.
    EXPECT_EQ(Item().propagatedeletions, propagateonce);
    EXPECT_EQ(report.value(2), QStringLiteral("1. Folder: ") + source.path("dst") +
                                   QStringLiteral("    - [another run is backing up into this folder]"));
}

TEST_F(DestinationRuns, AWindowsRunWaitsShowingThatItWaitsThenRuns)
{
    DestinationLock other = DestinationLock::TryTake(source.path("dst"));
    ASSERT_TRUE(other.Held());
    int pumpsWhileWaiting = 0;
    // Once the third pump has passed while the lock is held, the lock is released, so the run has
    // to wait through exactly three pumps before it can copy.
    h.view.onPump = [&] {
        if (other.Held() && ++pumpsWhileWaiting == 3)
            other.Release();
    };
    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(pumpsWhileWaiting, 3);
    EXPECT_TRUE(h.view.labelHistory[RunLabel::copyinglabel].contains(QStringLiteral("Waiting")));
    EXPECT_TRUE(h.view.labelHistory[RunLabel::filelabel].contains(
        QStringLiteral("for another run into ") + source.path("dst") + QStringLiteral(" to finish")));
    EXPECT_EQ(h.run.counters.filescopied, 2u);
    // old.txt is gone and the item reads nopropagate, so the one-time deletion ran and was used
    // up.
    EXPECT_FALSE(QFileInfo::exists(source.path("dst/old.txt")));
    EXPECT_EQ(Item().propagatedeletions, nopropagate);
}

TEST_F(DestinationRuns, StopWhileWaitingRunsNothingAndSaysSo)
{
    const DestinationLock other = DestinationLock::TryTake(source.path("dst"));
    // Stop is pressed at the first pump, while the run is still waiting for the lock.
    h.view.onPump = [&] { h.runs.stopbuttonClick(); };
    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(h.run.counters.filescopied, 0u);
    // Unlike the unattended case, a stopped wait does not count as a failed folder.
    EXPECT_EQ(h.run.counters.foldersfailed, 0u);
    EXPECT_EQ(Item().propagatedeletions, propagateonce);
    EXPECT_TRUE(h.LogTexts().value(0).endsWith(QStringLiteral("\r") + engine::StoppedRunText()));
}

TEST_F(DestinationRuns, AMirrorStoppedHalfWayKeepsItsOneRun)
{
    // No lock is held here. Stop comes after the first of the two files is copied, so the mirror
    // walk is cut short.
    h.view.onPump = [&] {
        if (h.run.counters.filescopied == 1)
            h.runs.stopbuttonClick();
    };
    h.state.unattendedrun = true;
    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(h.run.counters.filescopied, 1u);
    EXPECT_EQ(Item().propagatedeletions, propagateonce);
    // Exactly one summary is printed, and it must end with the stopped-run text.
    ASSERT_EQ(h.printed.size(), 1);
    // A mirror deletes once its walk has ended: Stop came before.
    const QString expected =
        QStringLiteral("Backed up Group \"Docs\" - 1 file copied, 0 skipped, 0 failed. \r") +
        engine::StoppedRunText();
    EXPECT_EQ(h.printed[0].toStdString(), expected.toStdString());
}

// TryTake's temporaries are released at the end of each statement, so the lock taken on "other"
// does not outlive its line.
TEST(DestinationLock, OneFolderHoweverItIsNamedAndOnlyThatFolder)
{
    TreeBuilder tree;
    tree.folder("backup").folder("other").link("via-link", "backup");
    const DestinationLock held = DestinationLock::TryTake(tree.path("backup"));
    ASSERT_TRUE(held.Held());
    // A trailing slash, a symlink and a ".." path all reach the same folder, so each must be
    // refused while "backup" is held.
    EXPECT_FALSE(DestinationLock::TryTake(tree.path("backup/")).Held());
    EXPECT_FALSE(DestinationLock::TryTake(tree.path("via-link")).Held());
    EXPECT_FALSE(DestinationLock::TryTake(tree.path("other/../backup")).Held());
    EXPECT_TRUE(DestinationLock::TryTake(tree.path("other")).Held());

    // A destination the first run is about to make is the folder that run then finds made.
    const DestinationLock making = DestinationLock::TryTake(tree.path("new"));
    ASSERT_TRUE(making.Held());
    ASSERT_TRUE(QDir().mkdir(tree.path("new")));
    EXPECT_FALSE(DestinationLock::TryTake(tree.path("new")).Held());
}

TEST(DestinationLock, TheLockFolderIsTheUsersAlone)
{
    const QString folder = engine::DestinationLockFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"))))
        << folder.toStdString();
    // 0x0077 selects Qt's group and other permission bits, so no one but the owner may have any
    // access.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
}

TEST(TerminalReport, NamesEscapedAndEachReasonOnItsOwnLine)
{
    // The escape character in the first name is printed as the text "\x1b". A "\r" splits a reason
    // onto its own line. The second entry has none and stays on one line, and the third is split
    // at the "\r" inside its name.
    const QStringList lines = engine::BuildReportLinesForTerminal(
        {QStringLiteral("File: /data/a\x1b[2Jb\r    - [Permission denied]"),
         QStringLiteral("Folder: /data/c    - [No such file or directory]"),
         QStringLiteral("File: /data/odd    - [name\r    - [x]")});
    EXPECT_EQ(lines,
              (QStringList{"The following entries failed to copy:", "", "1. File: /data/a\\x1b[2Jb",
                           "    - [Permission denied]", "2. Folder: /data/c    - [No such file or directory]",
                           "3. File: /data/odd    - [name", "    - [x]"}));
}

} // namespace
} // namespace tessel::test
