/*
 * Tests for stamped plain-copy runs. Each run first sets the test clock, so its copy lands in a
 * folder named after that moment; the tests then compare inodes to tell hard-linked files from
 * real copies. TimestampedVersions drives the engine directly through a fresh EngineHarness per
 * run. KeepingVersions goes through RunsHarness with an item that keeps at most two previous
 * versions, so the removal of old copies after a run can be watched. Both fixtures clear the test
 * clock in TearDown, and KeepingVersions also clears injected file faults, so nothing carries over
 * into the next test.
 */
#include "runs_test_support.h"

#include "common/clock.h"
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "support/case_insensitive_volume.h"
#include "support/engine_harness.h"
#include "support/scripted_messages.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Versions that cost only their changes, and keeping some of them: a new timestamped copy of a plain-copy
// item links every file unchanged since the item's previous copy to it, each copy stays complete on its
// own, and after a complete run the copies beyond the item's rule go for good, only real folders with
// exact stamp names, never through a link.
namespace tessel::test {
namespace {

using platform::EncodeFileName;

// Every run's moment is this one plus whole days, so the stamps of successive runs differ and sort
// in run order.
const QDateTime kFirstRun = FixedTime(0, 0);

// Builds the full path of the stamped copy of Docs inside folder; for example, folder "/o" and
// 2024-01-31 14:05:09 give "/o/Docs - QV - 2024-01-31 14-05-09".
QString Stamped(const QString &folder, const QDateTime &moment)
{
    return folder + QStringLiteral("/Docs - QV - ") + moment.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

// Uses lstat, so a symbolic link gives its own inode and not its target's. It returns 0 when the
// path cannot be read. Equal nonzero inodes mean both names are hard links to one file.
ino_t Inode(const QString &path)
{
    struct stat info;
    return ::lstat(EncodeFileName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class TimestampedVersions : public ::testing::Test
{
protected:
    // Clears the test clock so a later test does not run at this fixture's last moment.
    void TearDown() override { SetClockForTesting({}); }

    // One stamped plain-copy run of source/Docs into the destination, at moment.
    engine::truncounters RunAt(const QDateTime &moment, bool link = true)
    {
        // The lambda holds moment by value, so the clock keeps returning it after RunAt returns,
        // until the next RunAt or TearDown.
        SetClockForTesting([moment] { return moment; });
        // A fresh harness per run, so the returned counters cover this run alone.
        EngineHarness h;
        h.engine.SetLinkUnchangedCopies(link);
        // Propagate 0, the plain copy named so in the other engine tests; the copy is made under
        // the clock's stamp, which Stamped rebuilds.
        h.engine.process(source.path(QStringLiteral("Docs")), out.path(), 0, true, 0, true, false);
        return h.counters;
    }

    TreeBuilder source;
    // Holds every stamped copy made during one test, so each run sees the copies of the runs
    // before it.
    QTemporaryDir out;
};

TEST_F(TimestampedVersions, UnchangedFilesAreLinkedToThePreviousCopyAndEveryCopyIsComplete)
{
    source.file(QStringLiteral("Docs/same.txt"), "unchanged")
        .file(QStringLiteral("Docs/sub/deep.txt"), "unchanged too")
        .file(QStringLiteral("Docs/edited.txt"), "first")
        .file(QStringLiteral("Docs/private.txt"), "mode changes")
        .file(QStringLiteral("Docs/touched.txt"), "same bytes, newer time");
    const auto first = RunAt(kFirstRun);
    // All five files are new on the first run, so none can be linked.
    EXPECT_EQ(first.filescopied, 5u);

    source.file(QStringLiteral("Docs/edited.txt"), "second, longer");
    ::chmod(EncodeFileName(source.path(QStringLiteral("Docs/private.txt"))).constData(), 0600);
    // Same bytes but a newer time, which a link would also share with the old copy, so this file
    // is copied too.
    source.touch(QStringLiteral("Docs/touched.txt"), FixedTime(0, 60));
    source.file(QStringLiteral("Docs/new.txt"), "new");
    const QDateTime secondRun = kFirstRun.addDays(1);
    const auto second = RunAt(secondRun);

    const QString one = Stamped(out.path(), kFirstRun), two = Stamped(out.path(), secondRun);
    EXPECT_EQ(second.filescopied, 6u); // linked files count as copied: each copy holds them all
    // Only the four files that were really copied add bytes: 14 + 12 + 22 + 3 = 51. The two linked
    // files add none.
    EXPECT_EQ(second.bytescopied,
              quint64(QByteArray("second, longer").size() + QByteArray("mode changes").size() +
                      QByteArray("same bytes, newer time").size() + QByteArray("new").size()));
    // The same inode in both copies means the second copy's file is a hard link to the first
    // copy's.
    for (const char *linked : {"same.txt", "sub/deep.txt"})
        EXPECT_EQ(Inode(one + '/' + linked), Inode(two + '/' + linked)) << linked;
    for (const char *copied : {"edited.txt", "private.txt", "touched.txt"})
        EXPECT_NE(Inode(one + '/' + copied), Inode(two + '/' + copied)) << copied;
    // The second copy on its own matches the source, new file included.
    EXPECT_EQ(ReadTree(two), ReadTree(source.path(QStringLiteral("Docs"))));
    // The edit went into a new file, not through a link, so the first copy keeps its old text.
    EXPECT_EQ(ReadTree(one).at(QStringLiteral("edited.txt")).content, QByteArray("first"));
    // The 0600 mode reached the second copy: others may not read it.
    EXPECT_EQ(QFileInfo(two + QStringLiteral("/private.txt")).permissions() & QFile::ReadOther, 0);
}

TEST_F(TimestampedVersions, WithLinkingOffOrAFolderThatOnlyLooksLikeTheLastCopyEveryFileIsCopied)
{
    source.file(QStringLiteral("Docs/same.txt"), "unchanged");
    RunAt(kFirstRun);
    const QString one = Stamped(out.path(), kFirstRun);

    const QDateTime off = kFirstRun.addDays(1);
    // With linking turned off, the second copy gets its own file even though nothing changed.
    RunAt(off, false);
    EXPECT_NE(Inode(one + QStringLiteral("/same.txt")),
              Inode(Stamped(out.path(), off) + QStringLiteral("/same.txt")));

    // Newer "copies" that are a link to a folder elsewhere holding the same file, and a name with a word
    // after the stamp: neither is the item's copy, and nothing is linked to them.
    TreeBuilder elsewhere;
    elsewhere.file(QStringLiteral("same.txt"), "unchanged");
    const QDateTime later = kFirstRun.addDays(5);
    // A symbolic link with the exact stamp name of a newer moment, pointing at elsewhere.
    ASSERT_EQ(::symlink(EncodeFileName(elsewhere.root()).constData(),
                        EncodeFileName(Stamped(out.path(), later)).constData()),
              0);
    // A real folder, but with a word after the stamp, holding a symbolic link (QFile::link makes
    // one on Unix) to elsewhere's file.
    QDir().mkpath(Stamped(out.path(), later.addDays(1)) + QStringLiteral(" old"));
    QFile::link(elsewhere.path(QStringLiteral("same.txt")),
                Stamped(out.path(), later.addDays(1)) + QStringLiteral(" old/same.txt"));
    const QDateTime last = kFirstRun.addDays(9);
    RunAt(last);
    const ino_t made = Inode(Stamped(out.path(), last) + QStringLiteral("/same.txt"));
    // Both decoys are passed over, so the copy made on day one, with linking off, is the newest
    // real copy, and day nine links to it.
    EXPECT_EQ(made, Inode(Stamped(out.path(), off) + QStringLiteral("/same.txt"))); // the newest real copy
    EXPECT_NE(made, Inode(elsewhere.path(QStringLiteral("same.txt"))));
}

TEST_F(TimestampedVersions, TenRunsWithOneFileChangedEachTakeLittleMoreThanOneCopy)
{
    // Twenty files of 8192 bytes each, every one filled with its own letter.
    for (int i = 0; i < 20; ++i)
        source.file(QStringLiteral("Docs/f%1.dat").arg(i), QByteArray(8192, char('a' + i)));
    std::set<ino_t> inodes;
    quint64 files = 0;
    for (int run = 0; run < 10; ++run) {
        // Runs 1 to 9 each rewrite one file, f1 to f9, with different bytes.
        if (run > 0)
            source.file(QStringLiteral("Docs/f%1.dat").arg(run), QByteArray(8192, char('A' + run)),
                        FixedTime(0, run));
        const QDateTime moment = kFirstRun.addDays(run);
        RunAt(moment);
        const QString copy = Stamped(out.path(), moment);
        // QDir::Files lists only the top level, which is where all twenty files lie.
        for (const QString &name : QDir(copy).entryList(QDir::Files)) {
            inodes.insert(Inode(copy + QLatin1Char('/') + name));
            ++files;
        }
    }
    // Ten runs times twenty files: every copy is complete.
    EXPECT_EQ(files, 200u);
    // The first run's twenty files, plus one new inode for the single file each of the nine later
    // runs changed.
    EXPECT_EQ(inodes.size(), 20u + 9u);
}

TEST_F(TimestampedVersions, AFileSystemWithoutHardLinksGetsFullCopies)
{
    CaseInsensitiveVolume volume; // vfat or exFAT: neither has hard links
    // Mount returns an empty reason on success; without such a file system the test is skipped
    // rather than failed.
    if (const QString reason = volume.Mount(); !reason.isEmpty())
        GTEST_SKIP() << "no file system without hard links could be mounted: " << reason.toStdString();
    source.file(QStringLiteral("Docs/same.txt"), "unchanged").file(QStringLiteral("Docs/other.txt"), "other");
    for (int run = 0; run < 2; ++run) {
        // Day zero, then day one; run is captured by value, so each lambda keeps its own day.
        SetClockForTesting([run] { return kFirstRun.addDays(run); });
        EngineHarness h;
        h.engine.process(source.path(QStringLiteral("Docs")), volume.root(), 0, true, 0, true, false);
        // Without hard links, both runs copy both files in full, and neither run counts a failure.
        EXPECT_EQ(h.counters.filescopied, 2u);
        EXPECT_EQ(h.counters.filesfailed + h.counters.foldersfailed, 0u)
            << h.counters.failedentries.join('\n').toStdString();
        EXPECT_EQ(h.counters.bytescopied,
                  quint64(QByteArray("unchanged").size() + QByteArray("other").size()));
    }
    // The second copy is complete on its own.
    EXPECT_EQ(ReadTree(Stamped(volume.root(), kFirstRun.addDays(1))),
              ReadTree(source.path(QStringLiteral("Docs"))));
}

class KeepingVersions : public ::testing::Test
{
protected:
    // One item, Docs, that keeps its previous versions but at most two of them, added as the group
    // that RunAt backs up.
    void SetUp() override
    {
        source.file(QStringLiteral("Docs/a.txt"), "a");
        item = CopyItem(QStringLiteral("Docs"), source.path(QStringLiteral("Docs")), out.path());
        item.keeppreviousversions = true;
        item.keepatmost = 2;
        group = h.AddGroup(QStringLiteral("Versions"), {item});
    }
    void TearDown() override
    {
        SetClockForTesting({});
        // Clears any injected copy faults as well as the clock, so a test that failed midway
        // leaves neither behind.
        platform::SetFileFaultsForTesting({});
    }
    void RunAt(const QDateTime &moment)
    {
        SetClockForTesting([moment] { return moment; });
        h.runs.backuponegroup(group, false, false);
    }
    QStringList Copies() const
    {
        // System is added so entries that are neither plain files nor folders are listed too; the
        // result is sorted so it can be compared with a sorted list.
        QStringList names =
            QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        names.sort();
        return names;
    }

    RunsHarness h;
    ScriptedMessages messages;
    TreeBuilder source;
    QTemporaryDir out;
    titemrecord item;
    int group = 0;
};

TEST_F(KeepingVersions, OnlyExactStampFoldersBeyondTheRuleGoForGoodThroughTheHeldFolder)
{
    // Things that look like old copies: a link named exactly like the oldest stamp (to a folder that
    // must survive), a name with another letter case, one with a word after the stamp, and a file.
    TreeBuilder elsewhere;
    elsewhere.file(QStringLiteral("precious.txt"), "keep");
    // A symbolic link with an exact stamp name, pointing at a folder that must survive. It is
    // never followed and never removed.
    const QString linkName = QStringLiteral("Docs - QV - 2020-01-01 00-00-00");
    ASSERT_EQ(::symlink(EncodeFileName(elsewhere.root()).constData(),
                        EncodeFileName(out.path() + QLatin1Char('/') + linkName).constData()),
              0);
    // The same stamp form, but with a lowercase item name.
    QDir(out.path()).mkdir(QStringLiteral("docs - QV - 2020-01-02 00-00-00"));
    QDir(out.path()).mkdir(QStringLiteral("Docs - QV - 2020-01-03 00-00-00 old"));
    // An empty plain file with an exact stamp name: only folders are copies.
    QFile file(out.path() + QStringLiteral("/Docs - QV - 2020-01-04 00-00-00"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Four runs one day apart; with at most two kept, the two oldest run copies go.
    for (int day = 0; day < 4; ++day)
        RunAt(kFirstRun.addDays(day));

    // The four look-alikes stay, beside the copies of the last two runs.
    const QStringList expected{linkName,
                               QStringLiteral("Docs - QV - 2020-01-03 00-00-00 old"),
                               QStringLiteral("Docs - QV - 2020-01-04 00-00-00"),
                               QFileInfo(Stamped(out.path(), kFirstRun.addDays(2))).fileName(),
                               QFileInfo(Stamped(out.path(), kFirstRun.addDays(3))).fileName(),
                               QStringLiteral("docs - QV - 2020-01-02 00-00-00")};
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(Copies(), sorted);
    // Nothing was removed through the link: its target's file is still there.
    EXPECT_TRUE(QFileInfo::exists(elsewhere.path(QStringLiteral("precious.txt"))));
    QStringList removals;
    // Exactly two removal lines, oldest copy first, and none for any look-alike.
    for (const QString &line : h.LogTexts())
        if (line.startsWith(QStringLiteral("Removed old timestamped copy ")))
            removals.append(line);
    EXPECT_EQ(removals,
              QStringList({QStringLiteral("Removed old timestamped copy ") + Stamped(out.path(), kFirstRun),
                           QStringLiteral("Removed old timestamped copy ") +
                               Stamped(out.path(), kFirstRun.addDays(1))}));
}

TEST_F(KeepingVersions, ARunWithAFailureRemovesNothing)
{
    RunAt(kFirstRun);
    RunAt(kFirstRun.addDays(1));
    // A changed file is really copied, not linked, so it passes through the chunk hook the fault
    // sits on.
    source.file(QStringLiteral("Docs/a.txt"), "changed: copied, not linked");
    platform::FileFaults faults;
    // Every chunk fails with EIO, so the third run fails one file.
    faults.beforeCopyChunk = [](const QString &, quint64) { return EIO; };
    platform::SetFileFaultsForTesting(faults);
    RunAt(kFirstRun.addDays(2));
    platform::SetFileFaultsForTesting({});
    EXPECT_EQ(h.run.counters.filesfailed, 1u);
    // Three copies although the rule keeps two: a run with a failure removes nothing.
    EXPECT_EQ(Copies().size(), 3);
    RunAt(kFirstRun.addDays(3));
    // The next clean run removes the two oldest copies; the failed day-two copy counts as one of
    // the two newest.
    EXPECT_EQ(Copies(), QStringList({QFileInfo(Stamped(out.path(), kFirstRun.addDays(2))).fileName(),
                                     QFileInfo(Stamped(out.path(), kFirstRun.addDays(3))).fileName()}));
}

} // namespace
} // namespace tessel::test
