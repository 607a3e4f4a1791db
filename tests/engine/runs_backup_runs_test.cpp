/*
 * Drives the program's run entry points through RunsHarness: the backup button with its list of
 * checked groups, one group, one item, a group run in a given mode, and the quit, stop and pause
 * buttons. Each test checks what lands on disk and the log lines, counters, labels, captions and
 * windows the run leaves. Nested requests, stops and pauses are made from h.view.onPump, which the
 * harness calls while a run is going. The fixture pins an English locale so log and result texts
 * built from counts compare exactly, and puts back the C locale afterwards. Several tests also
 * check how propagation and latest-only settings are used up.
 */
#include "runs_test_support.h"

#include "common/program_folders.h"
#include "support/scripted_messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace tessel::test {
namespace {

using engine::RunLabel;
using engine::RunWindowOwner;

// Opening of the summary line written by a backup-button run, followed by the counts.
const QString kSelectedSummaryStart = QStringLiteral("Backed up Selected Items (above) - ");

class BackupRunsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    RunsHarness h;
    TreeBuilder source;
    QTemporaryDir destinations;
    // Records each message shown, so tests can read back what the user was told.
    ScriptedMessages messages;

    // Every destination sits in one temporary folder, so tests can check for folders that must not
    // exist.
    QString Dest(const QString &name) const { return destinations.path() + QLatin1Char('/') + name; }
};

TEST_F(BackupRunsTest, BackupWithoutACheckedGroupOnlyTellsTheUserEveryTime)
{
    // One group and a check list of {false}, so no group is marked.
    h.AddGroup(QStringLiteral("Docs"), {CopyItem("a", source.root(), Dest("d"))});
    // Pressed twice; each press must show the message again.
    for (int press = 0; press < 2; ++press)
        h.runs.backupbuttonClick({false});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].message,
              QStringLiteral("You need to mark at least one group with a check mark."));
    // No beep here, unlike a request made during a run.
    EXPECT_EQ(h.view.beeps, 0);
    EXPECT_FALSE(h.run.backingup);
    EXPECT_TRUE(h.LogTexts().isEmpty());
    EXPECT_TRUE(h.windows.results.empty());
    EXPECT_FALSE(QFileInfo::exists(Dest("d")));
}

TEST_F(BackupRunsTest, BackupRunsCheckedGroupsInOrderAndLogsEachThenTheSummary)
{
    source.file("one/a.txt", "a").file("two/b.txt", "b").file("two/c.txt", "c").file("three/d.txt", "d");
    h.AddGroup(QStringLiteral("First"), {CopyItem("one", source.path("one/"), Dest("one"))});
    h.AddGroup(QStringLiteral("Unchecked"), {CopyItem("three", source.path("three/"), Dest("three"))});
    titemrecord disabled = CopyItem("disabled", source.path("three/"), Dest("disabled"));
    disabled.itemenabled = false;
    // The check list {true, false, true} follows group order, so "Unchecked" is skipped; the
    // disabled item inside "Second" is skipped as well.
    h.AddGroup(QStringLiteral("Second"), {CopyItem("two", source.path("two/"), Dest("two")), disabled});

    bool sawRunning = false;
    // Sampled while the run is going, to see that it is marked as running with the pause button
    // shown.
    h.view.onPump = [&] { sawRunning = sawRunning || (h.run.backingup && h.windows.pauseVisible()); };
    h.runs.backupbuttonClick({true, false, true});

    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(ReadTree(Dest("one")).size(), 1u);
    EXPECT_EQ(ReadTree(Dest("two")).size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(Dest("three")));
    EXPECT_FALSE(QFileInfo::exists(Dest("disabled")));
    // Each item is shown in turn, and the label is cleared with an empty string at the end.
    EXPECT_EQ(h.view.labelHistory[RunLabel::itemlabel],
              QStringList({"Item: First - one", "Item: Second - two", QString()}));

    // One line per checked group, then a summary of 3 files (1 from "one" plus 2 from "two") and a
    // separator.
    const QStringList expectedLog = {
        QStringLiteral("Backed up Group \"First\""),
        QStringLiteral("Backed up Group \"Second\""),
        kSelectedSummaryStart + QStringLiteral("3 files copied, 0 skipped, 0 failed. "),
        QStringLiteral("---------"),
    };
    EXPECT_EQ(h.LogTexts(), expectedLog);

    // The run end returns the window to idle.
    EXPECT_FALSE(h.run.backingup);
    EXPECT_FALSE(h.windows.pauseVisible());
    EXPECT_EQ(h.view.quitCaption, QStringLiteral("&Quit"));
    EXPECT_FALSE(h.view.copyingVisible);
    EXPECT_EQ(h.view.labels[RunLabel::filelabel], QString());
    EXPECT_EQ(h.view.labels[RunLabel::numfileslabel], QString());
    // The last progress value set is 0, so the bar ends reset.
    EXPECT_EQ(h.view.progress.back(), 0);
    ASSERT_EQ(h.windows.results.size(), 1u);
    EXPECT_EQ(h.windows.results[0].typelabel, QStringLiteral("Backed up selected items"));
    // Label1 holds the number of files copied.
    EXPECT_EQ(h.windows.results[0].Label1, QStringLiteral("3"));
    EXPECT_TRUE(h.windows.reports.empty());
    EXPECT_TRUE(h.printed.isEmpty());
}

TEST_F(BackupRunsTest, EveryRunRequestDuringARunOnlyBeeps)
{
    source.file("a.txt", "a");
    const int group = h.AddGroup(QStringLiteral("Docs"), {CopyItem("a", source.root(), Dest("d"))});
    titemrecord other = CopyItem("b", source.root(), Dest("nested"));
    // Guard so the four requests are made on the first pump only, which keeps the beep count at
    // exactly 4.
    bool asked = false;
    h.view.onPump = [&] {
        if (asked)
            return;
        asked = true;
        // Each of the four requests meets a run already going, so each one only beeps: "nested" is
        // never made, and only one results window and one summary appear.
        h.runs.backupbuttonClick({true});
        h.runs.backuponegroup(group, false, false);
        h.runs.Runthisbackupgroupnow1Click(group, 2);
        h.runs.backuponeitem(other, RunWindowOwner::mainwindow, false, false);
    };
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(h.view.beeps, 4);
    EXPECT_FALSE(QFileInfo::exists(Dest("nested")));
    EXPECT_EQ(h.windows.results.size(), 1u);
    EXPECT_EQ(h.LogTexts().size(), 2); // one summary and its separator
}

TEST_F(BackupRunsTest, StopDuringTheFirstOfThreeGroupsStillLogsTheOthersButCopiesNothingMore)
{
    source.file("one/a.txt", "a").file("one/b.txt", "b").file("two/c.txt", "c").file("three/d.txt", "d");
    h.AddGroup(QStringLiteral("G1"), {CopyItem("one", source.path("one/"), Dest("one")),
                                      CopyItem("one again", source.path("one/"), Dest("one again"))});
    h.AddGroup(QStringLiteral("G2"), {CopyItem("two", source.path("two/"), Dest("two"))});
    h.AddGroup(QStringLiteral("G3"), {CopyItem("three", source.path("three/"), Dest("three"))});
    // Pressed once, right after the first file is copied; the guard on stoprequested keeps later
    // pumps from pressing again.
    h.view.onPump = [&] {
        if (h.run.counters.filescopied == 1 && !h.run.counters.stoprequested) {
            // With the "&Stop" caption the quit button stops the run and returns false, meaning
            // the program does not end.
            EXPECT_FALSE(h.runs.quitbuttonClick(QStringLiteral("&Stop")));
        }
    };
    h.runs.backupbuttonClick({true, true, true});

    // The second file of "one" is never copied, and no later item copies anything.
    EXPECT_EQ(ReadTree(Dest("one")).size(), 1u);
    for (const char *name : {"one again", "two", "three"})
        EXPECT_FALSE(QFileInfo::exists(Dest(name))) << name;
    const QStringList log = h.LogTexts();
    // Five lines: the three group lines, the summary and its separator.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.mid(0, 3),
              QStringList({"Backed up Group \"G1\"", "Backed up Group \"G2\"", "Backed up Group \"G3\""}));
    // A stopped run adds "\r" and the stopped-run text after the counts.
    EXPECT_EQ(log[3], kSelectedSummaryStart + QStringLiteral("1 file copied, 0 skipped, 0 failed. \r") +
                          engine::StoppedRunText());
    ASSERT_EQ(h.windows.results.size(), 1u);
    EXPECT_EQ(h.windows.results[0].Label1, QStringLiteral("1"));
    EXPECT_EQ(h.view.quitCaption, QStringLiteral("&Quit"));
    // The stop request is cleared when the run ends.
    EXPECT_FALSE(h.run.counters.stoprequested);
}

TEST_F(BackupRunsTest, QuitButtonStopsDuringARunAndEndsTheProgramOtherwise)
{
    // With "&Quit" the button returns true and requests no stop.
    EXPECT_TRUE(h.runs.quitbuttonClick(QStringLiteral("&Quit")));
    EXPECT_FALSE(h.run.counters.stoprequested);
    EXPECT_FALSE(h.runs.quitbuttonClick(QStringLiteral("&Stop")));
    EXPECT_TRUE(h.run.counters.stoprequested);
    // Reset by hand, so the next check shows that stopbuttonClick sets the flag itself.
    h.run.counters.stoprequested = false;
    h.runs.stopbuttonClick();
    EXPECT_TRUE(h.run.counters.stoprequested);
}

// Which entry point ran the item, and whether the item is expected to be used up afterwards.
enum class Entry { BackupButton, GroupRun, CommandLineItem, EditorItem };

TEST_F(BackupRunsTest, PropagateOnceIsUsedUpByTheFirstRunOfEveryKind)
{
    for (Entry entry : {Entry::BackupButton, Entry::GroupRun, Entry::CommandLineItem, Entry::EditorItem}) {
        SCOPED_TRACE(static_cast<int>(entry));
        // A fresh harness and tree per entry point, so using up the setting once cannot carry over
        // to the next case.
        RunsHarness runs;
        TreeBuilder tree;
        tree.file("src/keep.txt", "k").file("dst/keep.txt", "k").file("dst/stale1.txt", "s");
        const int group = runs.AddGroup(
            QStringLiteral("Docs"), {CopyItem("item", tree.path("src/"), tree.path("dst"), propagateonce)});
        // A separate copy of the stored record; the editor case runs this copy, and it is this
        // copy that must be used up.
        titemrecord editorCopy = runs.state.groups[group][1];
        auto runOnce = [&] {
            switch (entry) {
            case Entry::BackupButton:
                runs.runs.backupbuttonClick({true});
                break;
            case Entry::GroupRun:
                runs.runs.backuponegroup(group, false, false);
                break;
            case Entry::CommandLineItem:
                // The command-line case runs the stored record itself.
                runs.runs.backuponeitem(runs.state.groups[group][1], RunWindowOwner::mainwindow, false,
                                        false);
                break;
            case Entry::EditorItem:
                runs.runs.backuponeitem(editorCopy, RunWindowOwner::groupeditor, false, false);
                break;
            }
        };
        // The first run deletes stale1.txt (one deletion) and turns the item's setting into
        // nopropagate.
        runOnce();
        EXPECT_FALSE(QFileInfo::exists(tree.path("dst/stale1.txt")));
        EXPECT_EQ(runs.run.counters.filesdeleted, 1u);
        const titemrecord &used = entry == Entry::EditorItem ? editorCopy : runs.state.groups[group][1];
        EXPECT_EQ(used.propagatedeletions, nopropagate);

        // A new extra file that the second run must now leave alone; its zero deletions also show
        // that the counters restart.
        tree.file("dst/stale2.txt", "s");
        runOnce();
        EXPECT_TRUE(QFileInfo::exists(tree.path("dst/stale2.txt")));
        EXPECT_EQ(runs.run.counters.filesdeleted, 0u);
    }
}

TEST_F(BackupRunsTest, SynchronizingRunPropagatesForEveryItemButOnlyUsesUpOnce)
{
    source.file("src/a.txt", "a");
    // Each pair is an item's setting and the setting expected after the run.
    const std::vector<std::pair<tpropagate, tpropagate>> settings = {
        {nopropagate, nopropagate}, {propagateonce, nopropagate}, {dopropagate, dopropagate}};
    std::vector<titemrecord> items;
    for (size_t i = 0; i < settings.size(); ++i) {
        const QString dest = Dest(QString::number(i));
        // Each destination starts with an empty stale.txt.
        QDir().mkpath(dest);
        QFile stale(dest + QStringLiteral("/stale.txt"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        items.push_back(CopyItem(QString::number(i), source.path("src/"), dest, settings[i].first));
    }
    const int group = h.AddGroup(QStringLiteral("Docs"), items);
    // Run mode 2 removes extras for every item whatever its setting, so all three stale files go;
    // only propagateonce is turned into nopropagate.
    h.runs.Runthisbackupgroupnow1Click(group, 2);
    for (size_t i = 0; i < settings.size(); ++i) {
        EXPECT_FALSE(QFileInfo::exists(Dest(QString::number(i)) + QStringLiteral("/stale.txt"))) << i;
        EXPECT_EQ(h.state.groups[group][i + 1].propagatedeletions, settings[i].second) << i;
    }
    // Three files copied (one a.txt per item) and three deletions, on the line after the "\r".
    EXPECT_EQ(h.LogTexts()[0],
              QStringLiteral("Backed up Group \"Docs\" - 3 files copied, 0 skipped, 0 failed. \r"
                             "0 folders and 3 files deleted from the destination."));
}

TEST_F(BackupRunsTest, TimestampRunCopiesIntoAStampedFolderWithoutChangingTheItem)
{
    source.file("src/a.txt", "a");
    const titemrecord item = CopyItem("item", source.path("src/"), Dest("dst"), nopropagate, kCopyIfNewer);
    const int group = h.AddGroup(QStringLiteral("Docs"), {item});
    // Run mode 3 copies into a sibling folder "dst - QV - *" instead of dst, and leaves the stored
    // record equal to the original.
    h.runs.Runthisbackupgroupnow1Click(group, 3);
    EXPECT_FALSE(QFileInfo::exists(Dest("dst/a.txt")));
    const QStringList stamped =
        QDir(destinations.path()).entryList({QStringLiteral("dst - QV - *")}, QDir::Dirs);
    // Exactly one stamped folder is made.
    ASSERT_EQ(stamped.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Dest(stamped[0]) + QStringLiteral("/a.txt")));
    EXPECT_EQ(h.state.groups[group][1], item);
}

TEST_F(BackupRunsTest, CountersStartFromZeroInEveryRun)
{
    source.file("src/a.txt", "a").file("src/b.txt", "b");
    const int group =
        h.AddGroup(QStringLiteral("Docs"),
                   {CopyItem("item", source.path("src/"), Dest("dst"), nopropagate, kCopyIfNewer)});
    h.runs.backuponegroup(group, false, false);
    // Same group again; with copy if newer both files are now skipped.
    h.runs.backuponegroup(group, false, false);
    const QStringList log = h.LogTexts();
    // Each run adds a summary and a separator, so the second run's summary is at index 2.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QStringLiteral("Backed up Group \"Docs\" - 2 files copied, 0 skipped, 0 failed. "));
    EXPECT_EQ(log[2], QStringLiteral("Backed up Group \"Docs\" - 0 files copied, 2 skipped, 0 failed. "));
    ASSERT_EQ(h.windows.results.size(), 2u);
    EXPECT_EQ(h.windows.results[1].Label1, QStringLiteral("0"));
    EXPECT_EQ(h.windows.results[1].Label3, QStringLiteral("2"));
    // The category label is the group name in quotes.
    EXPECT_EQ(h.windows.results[1].categorylabel, QStringLiteral("\"Docs\""));
}

TEST_F(BackupRunsTest, FailuresOpenTheReportAfterTheResults)
{
    // "blocker" is a regular file, so a path below it cannot be created.
    source.file("src/a.txt", "a").file("blocker", "not a folder");
    // The destination lies below a file, so it can never be made.
    const int group =
        h.AddGroup(QStringLiteral("Docs"),
                   {CopyItem("item", source.path("src/"), source.path("blocker") + QStringLiteral("/dst"))});
    h.runs.backuponegroup(group, false, false);
    // The results window opens first, then the failure report.
    EXPECT_EQ(h.windows.order, QStringList({"results", "report"}));
    ASSERT_EQ(h.windows.reports.size(), 1u);
    const QStringList &lines = h.windows.reports[0];
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("The following entries failed to copy:"));
    EXPECT_EQ(lines[1], QString());
    // Entries are numbered from 1, and a destination that cannot be made is listed as a folder.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1. Folder: "))) << lines[2].toStdString();
    // A heading and a blank line, then one line per failed entry.
    EXPECT_EQ(lines.size() - 2, h.run.counters.failedentries.size());
}

TEST_F(BackupRunsTest, UnattendedRunWritesTheSummaryToOutputAndOpensNoWindow)
{
    source.file("src/a.txt", "a");
    const int group =
        h.AddGroup(QStringLiteral("Docs"), {CopyItem("item", source.path("src/"), Dest("dst"))});
    // Unattended with latest-only requested: output instead of windows, and the request is not
    // used up.
    h.state.unattendedrun = true;
    h.state.latestonlyrequested = true;
    h.runs.backuponegroup(group, false, false);

    // The summary goes to output, matching the log line exactly.
    EXPECT_EQ(h.printed, QStringList({"Backed up Group \"Docs\" - 1 file copied, 0 skipped, 0 failed. "}));
    EXPECT_EQ(h.LogTexts()[0], h.printed[0]);
    EXPECT_TRUE(h.windows.results.empty());
    EXPECT_TRUE(h.windows.reports.empty());
    // The command-line sequence puts the caption back itself after its last run.
    EXPECT_EQ(h.view.quitCaption, QStringLiteral("&Stop"));
    // It stays set because no results window ended the run.
    EXPECT_TRUE(h.state.latestonlyrequested);
    EXPECT_FALSE(h.run.backingup);
}

TEST_F(BackupRunsTest, EveryRunEndIsToldWithItsTimesAndCountsBeforeAnyWindowOpens)
{
    source.file("src/a.txt", "four").file("src/b.txt", "sixsix").file("blocker", "not a folder");
    const int good = h.AddGroup(QStringLiteral("Docs"), {CopyItem("item", source.path("src/"), Dest("dst"))});
    const int bad = h.AddGroup(
        QStringLiteral("Bad"),
        {CopyItem("broken", source.path("src/"), source.path("blocker") + QStringLiteral("/dst"))});
    // What each run end reported, plus how many windows had already opened by the time it was
    // reported.
    struct Told
    {
        engine::backuptype kind;
        QString name;
        QDateTime started, ended;
        quint64 copied, bytes, foldersfailed;
        qsizetype windowsBefore;
    };
    std::vector<Told> told;
    // Called once per run end; three runs are made below.
    h.runs.SetRunEndObserver([&](const engine::RunEnd &end) {
        told.push_back({end.kind, end.name, end.started, end.ended, end.counters.filescopied,
                        end.counters.bytescopied, end.counters.foldersfailed, h.windows.order.size()});
    });
    const QDateTime before = QDateTime::currentDateTime();
    h.runs.backuponegroup(good, false, false);
    h.runs.backuponeitem(h.state.groups[size_t(bad)][1], RunWindowOwner::groupeditor, false, false);
    h.runs.backupbuttonClick({true, true});

    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].kind, engine::backuptype::backupgroup);
    EXPECT_EQ(told[0].name, QStringLiteral("Docs"));
    EXPECT_EQ(told[0].copied, 2u);
    // 10 bytes: "four" (4) plus "sixsix" (6).
    EXPECT_EQ(told[0].bytes, 10u);
    EXPECT_EQ(told[0].windowsBefore, 0);
    EXPECT_LE(before, told[0].started);
    EXPECT_LE(told[0].started, told[0].ended);
    EXPECT_EQ(told[1].kind, engine::backuptype::backupitem);
    EXPECT_EQ(told[1].name, QStringLiteral("broken"));
    EXPECT_EQ(told[1].foldersfailed, 1u);
    // The good group's run opened one window (a results window, with no report), and the broken
    // item's run reports its end before opening its own windows.
    EXPECT_EQ(told[1].windowsBefore, 1) << "told before its results window";
    EXPECT_LE(told[0].ended, told[1].started);
    EXPECT_EQ(told[2].kind, engine::backuptype::backupselected);
    // The selected run covers both groups: the good group's 10 bytes and the broken item's failed
    // folder.
    EXPECT_EQ(told[2].bytes, 10u);
    EXPECT_EQ(told[2].foldersfailed, 1u);
}

TEST_F(BackupRunsTest, LatestOnlyNeedsTheDeveloperMarker)
{
    QTemporaryDir dataFolder;
    // The developer marker is looked for in this temporary data folder; it is reset at the end.
    SetDataFolder(dataFolder.path());
    source.file("src/a.txt", "a");
    const int group =
        h.AddGroup(QStringLiteral("Docs"), {CopyItem("item", source.path("src/"), Dest("dst"))});

    struct Case
    {
        bool shift;
        bool requested;
        bool marker;
        bool latestonly;
    };
    // Latest-only turns on only when shift or a request comes with the marker present; the marker
    // alone is not enough.
    const Case cases[] = {
        {true, false, false, false}, {false, true, false, false}, {true, false, true, true},
        {false, true, true, true},   {false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.requested << c.marker);
        // The marker file is created or removed before each run.
        QFile marker(dataFolder.filePath(QStringLiteral("developer-machine")));
        if (c.marker)
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        else
            marker.remove();
        h.windows.shift = c.shift;
        h.state.latestonlyrequested = c.requested;
        h.runs.backuponegroup(group, false, false);
        EXPECT_EQ(h.run.counters.latestonly, c.latestonly);
        // The results caption carries the latest-only suffix exactly when the mode was on.
        EXPECT_EQ(h.windows.results.back().caption.endsWith(QStringLiteral(" (Most recently changed only)")),
                  c.latestonly);
        // The request lasts until a run ends with the results window.
        EXPECT_FALSE(h.state.latestonlyrequested);
    }
    const QStringList log = h.LogTexts();
    // Each run adds two log lines, so index 4 is the third case's summary, the first one run with
    // the marker; index 0, without the marker, has no suffix.
    EXPECT_TRUE(log[4].endsWith(QStringLiteral(" (Only backing up folders modified in the last 24hrs)")));
    EXPECT_FALSE(log[0].contains(QStringLiteral("24hrs")));
    SetDataFolder(QString());
}

TEST_F(BackupRunsTest, PauseHoldsTheRunInThePauseWindowAndAlwaysEndsOnPause)
{
    QString captionWhilePaused;
    int pumpsBeforeWindow = -1;
    // Records the editor caption and the pump count at the moment the pause window opens.
    h.windows.onPauseWindow = [&] {
        captionWhilePaused = h.windows.editorPauseCaption;
        pumpsBeforeWindow = h.view.pumps;
    };
    // Pausing outside a run: the caption reads "&Resume" while the window is open, one pump
    // happens before the window, and both captions go back to "&Pause" after it closes.
    h.runs.pausebuttonClick(RunWindowOwner::groupeditor);
    EXPECT_EQ(h.windows.pauseWindows, 1);
    EXPECT_EQ(captionWhilePaused, QStringLiteral("&Resume"));
    EXPECT_EQ(pumpsBeforeWindow, 1);
    EXPECT_EQ(h.windows.editorPauseCaption, QStringLiteral("&Pause"));
    EXPECT_EQ(h.windows.mainPauseCaption, QStringLiteral("&Pause"));

    // A second press while the window is open finds "&Resume": no second window.
    h.windows.mainPauseCaption = QStringLiteral("&Resume");
    h.runs.pausebuttonClick(RunWindowOwner::mainwindow);
    EXPECT_EQ(h.windows.pauseWindows, 1);
    EXPECT_EQ(h.windows.mainPauseCaption, QStringLiteral("&Pause"));
}

TEST_F(BackupRunsTest, PausingInsideARunHoldsTheCopyUntilTheWindowCloses)
{
    source.file("src/a.txt", "a").file("src/b.txt", "b");
    const int group =
        h.AddGroup(QStringLiteral("Docs"), {CopyItem("item", source.path("src/"), Dest("dst"))});
    // 99 shows whether the pause window callback ever ran.
    quint64 copiedWhilePaused = 99;
    h.windows.onPauseWindow = [&] { copiedWhilePaused = h.run.counters.filescopied; };
    // Pauses once, after the first file; the window sees 1 copied, and the run finishes the second
    // file once the window closes.
    h.view.onPump = [&] {
        if (h.windows.pauseWindows == 0 && h.run.counters.filescopied == 1)
            h.runs.pausebuttonClick(RunWindowOwner::mainwindow);
    };
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(h.windows.pauseWindows, 1);
    EXPECT_EQ(copiedWhilePaused, 1u);
    EXPECT_EQ(h.run.counters.filescopied, 2u);
}

TEST_F(BackupRunsTest, ItemRunFromTheEditorHidesItsStopButton)
{
    source.file("src/a.txt", "a");
    titemrecord item = CopyItem("Mail", source.path("src/"), Dest("dst"));
    // Only a run owned by the group editor hides the editor's stop button.
    h.runs.backuponeitem(item, RunWindowOwner::mainwindow, false, false);
    EXPECT_EQ(h.windows.editorStopHidden, 0);
    h.runs.backuponeitem(item, RunWindowOwner::groupeditor, false, false);
    EXPECT_EQ(h.windows.editorStopHidden, 1);
    EXPECT_EQ(h.view.labelHistory[RunLabel::itemlabel].first(), QStringLiteral("Item: Mail"));
    EXPECT_EQ(h.LogTexts()[0],
              QStringLiteral("Backed up Item \"Mail\" - 1 file copied, 0 skipped, 0 failed. "));
    EXPECT_EQ(h.windows.results[0].typelabel, QStringLiteral("Backed up item"));
}

TEST_F(BackupRunsTest, ProgramItemStartsAtItsPlaceInTheGroup)
{
    // Records each file the run asks to open, with its parameters.
    RecordingLauncher launcher;
    source.file("one/a.txt", "a").file("tools/run.sh", "#!/bin/sh\n");
    titemrecord program;
    program.title = QStringLiteral("Notify");
    program.source = source.path("tools/run.sh");
    // For a program item the dest field holds the parameters passed to it.
    program.dest = QStringLiteral("--done");
    program.itemenabled = true;
    program.executefile = true;
    // Same program item with a source that does not exist.
    titemrecord missing = program;
    missing.title = QStringLiteral("Gone");
    missing.source = source.path("tools/gone.sh");
    h.AddGroup(QStringLiteral("G"), {program, missing, CopyItem("one", source.path("one/"), Dest("one"))});
    h.runs.backupbuttonClick({true});

    // Only the existing program is opened; the missing one logs a warning, and the copy item after
    // it still runs. The log follows the item order.
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0].file, program.source);
    EXPECT_EQ(launcher.opened[0].parameters, QStringLiteral("--done"));
    EXPECT_TRUE(QFileInfo::exists(Dest("one/a.txt")));
    const QStringList log = h.LogTexts();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("Executed file: Item: Notify"));
    EXPECT_EQ(log[1], QStringLiteral("Warning: Could not execute \"") + missing.source +
                          QStringLiteral("\" (File not found)"));
    EXPECT_EQ(log[2], QStringLiteral("Backed up Group \"G\""));
}

} // namespace
} // namespace tessel::test
