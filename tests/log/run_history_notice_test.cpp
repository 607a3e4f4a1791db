/*
 * Checks what the window tells about runs the user did not see. FindWhileClosed picks two things
 * from the RunRecords: unattended runs that failed or were stopped after the last visit, and
 * checked groups with no complete run for more than seven days. WhileClosedText words that notice,
 * and LastRunText words one group's latest run. FindWhileClosed also writes into the WindowVisits
 * it is handed: it starts tracking on a first visit and notes which overdue groups were told, so
 * repeated calls with the same visits depend on their order. ReadWindowVisits and
 * WriteWindowVisits keep those visits in a file.
 */
#include "log/run_history_notice.h"

#include "log_test_support.h"

namespace tessel::log {
namespace {

// A fixed moment instead of the clock, so every record and visit is an offset from it and the
// formatted times in the expected texts never change.
const QDateTime kNow(QDate(2026, 12, 20), QTime(9, 0));

// Builds a one-group run that ended daysAgo days before kNow, lasted a minute and copied two
// files. Its exitstatus is 1 exactly when it failed or was stopped. A failing run gets one failure
// line whose "\r" and indent the notice text joins into a single space.
RunRecord RecordOf(const QString &group, int daysAgo, RunStarter starter, quint64 failed = 0,
                   bool stopped = false)
{
    RunRecord record;
    record.end = kNow.addDays(-daysAgo);
    record.start = record.end.addSecs(-60);
    record.startedby = starter;
    record.kind = QStringLiteral("group");
    record.groups = {group};
    record.copied = 2;
    record.failed = failed;
    record.stopped = stopped;
    record.exitstatus = failed > 0 || stopped ? 1 : 0;
    if (failed > 0)
        record.failures = {QStringLiteral("File: /home/ann/") + group +
                           QStringLiteral("/a.txt\r    - [Permission denied]")};
    return record;
}

// Collects the overdue group names in their order, so a case can compare them with one
// QStringList.
QStringList Groups(const std::vector<OverdueGroup> &overdue)
{
    QStringList groups;
    for (const OverdueGroup &group : overdue)
        groups.append(group.group);
    return groups;
}

using RunHistoryNoticeTest = test::LogFixture;

TEST_F(RunHistoryNoticeTest, TellsUnattendedRunsThatFailedOrStoppedSinceTheLastVisit)
{
    // Of the five runs only Failed and Stopped are told. Old ended five days ago, before the last
    // visit three days ago. Window was started from the window, where its outcome was seen. Clean
    // had nothing go wrong.
    const std::vector<RunRecord> records = {
        RecordOf(QStringLiteral("Old"), 5, RunStarter::timer, 3),                 // before the last visit
        RecordOf(QStringLiteral("Window"), 1, RunStarter::window, 4),             // seen in the window itself
        RecordOf(QStringLiteral("Clean"), 1, RunStarter::timer),                  // nothing to tell
        RecordOf(QStringLiteral("Failed"), 2, RunStarter::timer, 2),              //
        RecordOf(QStringLiteral("Stopped"), 1, RunStarter::commandline, 0, true), //
    };
    WindowVisits visits;
    visits.lastopen = kNow.addDays(-3);
    visits.trackingsince = kNow.addDays(-1);
    // No groups are passed as checked, so the overdue list stays empty whatever the records hold.
    const WhileClosedNotice notice = FindWhileClosed(records, visits, {}, kNow);
    // The troubles keep the records' order, Failed before Stopped, while the text below tells them
    // newest first.
    ASSERT_EQ(notice.troubles.size(), 2u);
    EXPECT_EQ(notice.troubles[0].groups, QStringList{QStringLiteral("Failed")});
    EXPECT_EQ(notice.troubles[1].groups, QStringList{QStringLiteral("Stopped")});
    EXPECT_TRUE(notice.overdue.empty());

    // Newest first, with when, what and the failures themselves.
    EXPECT_EQ(
        WhileClosedText(notice).toStdString(),
        "The command line's run of \"Stopped\" on 12/19/2026 9:00:00 AM was stopped before the end: 2 "
        "files copied, 0 skipped, 0 failed; stopped before the end.\n\n"
        "The timer's run of \"Failed\" on 12/18/2026 9:00:00 AM had failures: 2 files copied, 0 skipped, 2 "
        "failed.\n    File: /home/ann/Failed/a.txt - [Permission denied]");
}

TEST_F(RunHistoryNoticeTest, TellsCheckedGroupsWithoutACompleteRunForAWeek)
{
    // One row: the records, how many days tracking has run, and whether G must be named overdue.
    struct Case
    {
        const char *what;
        std::vector<RunRecord> records;
        int trackedDays;
        bool overdue;
    };
    // A run of kind "item" covers only part of its group, so below it never counts as a complete
    // run of G, however recent.
    RunRecord itemRun = RecordOf(QStringLiteral("G"), 1, RunStarter::window);
    itemRun.kind = QStringLiteral("item");
    // A "selected" run listing several groups counts as complete for each of them, G included.
    RunRecord otherGroups = RecordOf(QStringLiteral("H"), 1, RunStarter::window);
    otherGroups.kind = QStringLiteral("selected");
    otherGroups.groups = {QStringLiteral("H"), QStringLiteral("G")};
    // The limit is seven days: a complete run six days old keeps G off the list, one eight days
    // old puts it on, and a failed or stopped run since does not renew it. With no record at all,
    // G is overdue only once tracking began more than seven days ago.
    const Case cases[] = {
        {"complete six days ago", {RecordOf(QStringLiteral("G"), 6, RunStarter::timer)}, 30, false},
        {"complete eight days ago", {RecordOf(QStringLiteral("G"), 8, RunStarter::timer)}, 30, true},
        {"failed since, complete before",
         {RecordOf(QStringLiteral("G"), 10, RunStarter::window),
          RecordOf(QStringLiteral("G"), 1, RunStarter::timer, 1)},
         30,
         true},
        {"stopped since",
         {RecordOf(QStringLiteral("G"), 9, RunStarter::window),
          RecordOf(QStringLiteral("G"), 1, RunStarter::window, 0, true)},
         30,
         true},
        {"one item of it run", {itemRun}, 30, true},
        {"with other groups by the Backup button", {otherGroups}, 30, false},
        {"nothing recorded, tracked for eight days", {}, 8, true},
        {"nothing recorded, tracked since today", {}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WindowVisits visits;
        visits.lastopen = kNow.addDays(-1);
        visits.trackingsince = kNow.addDays(-c.trackedDays);
        // G is passed twice, yet the expectation names it once.
        const WhileClosedNotice notice =
            FindWhileClosed(c.records, visits, {QStringLiteral("G"), QStringLiteral("G")}, kNow);
        EXPECT_EQ(Groups(notice.overdue), c.overdue ? QStringList{QStringLiteral("G")} : QStringList{});
    }
}

TEST_F(RunHistoryNoticeTest, AnOverdueSpellIsToldOnce)
{
    // The only complete run of G ended nine days ago, past the limit; lastopen is left unset.
    std::vector<RunRecord> records = {RecordOf(QStringLiteral("G"), 9, RunStarter::window)};
    WindowVisits visits;
    visits.trackingsince = kNow.addDays(-30);
    const WhileClosedNotice first = FindWhileClosed(records, visits, {QStringLiteral("G")}, kNow);
    ASSERT_EQ(first.overdue.size(), 1u);
    // lastcomplete carries the end of the newest complete run, which the text then shows.
    EXPECT_EQ(first.overdue[0].lastcomplete, records[0].end);
    EXPECT_EQ(WhileClosedText(first).toStdString(), "\"G\" has had no complete backup for more than 7 days: "
                                                    "the last one ended on 12/11/2026 9:00:00 AM.");
    // The same visits again: the first call noted G as told, so this spell is not told twice.
    EXPECT_TRUE(FindWhileClosed(records, visits, {QStringLiteral("G")}, kNow).IsEmpty());

    // Back in order, then overdue again: a new spell, told again.
    records.push_back(RecordOf(QStringLiteral("G"), 0, RunStarter::window));
    // A run ending at kNow puts G back in order, so nothing is told.
    EXPECT_TRUE(FindWhileClosed(records, visits, {QStringLiteral("G")}, kNow).IsEmpty());
    // Eight days after that run G is overdue again, and as a new spell it is told despite the
    // earlier note in visits.
    EXPECT_TRUE(FindWhileClosed(records, visits, {QStringLiteral("G")}, kNow.addDays(8)).overdue.size() == 1);

    // The first visit starts tracking; a group unrun since is named a week later.
    WindowVisits fresh;
    // A fresh WindowVisits has no tracking start. This call sets it to now, so a group with no
    // record is not yet overdue.
    EXPECT_TRUE(FindWhileClosed({}, fresh, {QStringLiteral("New")}, kNow).IsEmpty());
    EXPECT_EQ(fresh.trackingsince, kNow);
    // Eight days on, still with no record, New is overdue and the text says none is recorded.
    const WhileClosedNotice later = FindWhileClosed({}, fresh, {QStringLiteral("New")}, kNow.addDays(8));
    EXPECT_EQ(WhileClosedText(later).toStdString(),
              "\"New\" has had no complete backup for more than 7 days: none is recorded.");
}

TEST_F(RunHistoryNoticeTest, ManyTroublesAreCountedBeyondTheFirstFew)
{
    std::vector<RunRecord> records;
    // Each group gets one failed timer run, all ending a day before kNow. Only kTroublesTold runs
    // are written out, and the three left over are summed up in one closing sentence.
    for (int i = 0; i < kTroublesTold + 3; ++i)
        records.push_back(RecordOf(QStringLiteral("G%1").arg(i), 1, RunStarter::timer, 1));
    WindowVisits visits;
    // lastopen stays unset, and the runs still count as seen since no visit.
    visits.trackingsince = kNow;
    const QString text = WhileClosedText(FindWhileClosed(records, visits, {}, kNow));
    EXPECT_EQ(text.count(QStringLiteral("The timer's run")), kTroublesTold);
    EXPECT_TRUE(text.endsWith(QStringLiteral("And 3 earlier runs that failed or were stopped.")));
    // All end times are equal, so which run leads rests on how the notice orders ties.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The timer's run of \"G10\"")));
}

TEST_F(RunHistoryNoticeTest, ARowTellsItsGroupsLastRun)
{
    // A run of A and B together, with a failed file, a failed folder and a copy count large enough
    // to need a group separator.
    RunRecord selected = RecordOf(QStringLiteral("A"), 1, RunStarter::window, 1);
    selected.kind = QStringLiteral("selected");
    selected.groups = {QStringLiteral("A"), QStringLiteral("B")};
    selected.copied = 1234;
    selected.foldersfailed = 1;
    // Ends at kNow, after the selected run, but as an item run it is not B's last run; the
    // expected text comes from the selected run.
    RunRecord item = RecordOf(QStringLiteral("B"), 0, RunStarter::window);
    item.kind = QStringLiteral("item");
    // The complete timer run of B three days ago is passed over as well, being older.
    const std::vector<RunRecord> records = {RecordOf(QStringLiteral("B"), 3, RunStarter::timer), selected,
                                            item};

    EXPECT_EQ(
        LastRunText(records, QStringLiteral("B")).toStdString(),
        "Last run: 12/19/2026 9:00:00 AM from the window: 1,234 files copied, 0 skipped, 1 failed, 1 folder "
        "failed.");
    // A stopped timer run is worded "by its timer" and keeps the stopped remark.
    EXPECT_EQ(LastRunText({RecordOf(QStringLiteral("A"), 2, RunStarter::timer, 0, true)}, QStringLiteral("A"))
                  .toStdString(),
              "Last run: 12/18/2026 9:00:00 AM by its timer: 2 files copied, 0 skipped, 0 failed; stopped "
              "before the "
              "end.");
    // A group with no run at all gets its own sentence instead of a time.
    EXPECT_EQ(LastRunText(records, QStringLiteral("C")).toStdString(),
              "No run of this group is recorded yet.");
}

TEST_F(RunHistoryNoticeTest, VisitsAreKeptInTheirFile)
{
    // Every field survives the round trip, including a told-map key that holds quotes.
    const QString file = PathIn(QStringLiteral("runhistory-window.json"));
    WindowVisits visits;
    visits.lastopen = kNow;
    visits.trackingsince = kNow.addDays(-40);
    visits.overduetold.insert(QStringLiteral("My \"Docs\""), QString());
    ASSERT_TRUE(WriteWindowVisits(file, visits));
    const WindowVisits read = ReadWindowVisits(file);
    EXPECT_EQ(read.lastopen, visits.lastopen);
    EXPECT_EQ(read.trackingsince, visits.trackingsince);
    EXPECT_EQ(read.overduetold, visits.overduetold);

    // A damaged file is as no visit yet.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Cut-off JSON reads as the same empty visits as a missing file.
    damaged.write("{\"lastOpen\": 12, ");
    damaged.close();
    EXPECT_FALSE(ReadWindowVisits(file).lastopen.isValid());
    EXPECT_FALSE(ReadWindowVisits(PathIn(QStringLiteral("missing.json"))).trackingsince.isValid());
}

} // namespace
} // namespace tessel::log
