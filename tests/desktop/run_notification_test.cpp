/*
 * Tests which unattended runs produce a desktop notification and what it says. A failed run is
 * urgent and lists at most three failures. The on-failure and on-success options decide whether
 * bad or clean runs are told at all, and several runs collapse into one counted summary. Every run
 * comes from a helper that builds a one-minute run started by the timer, with a chosen group,
 * failure count and stopped flag. A fixed English locale makes the formatted time in the body
 * predictable.
 */
#include "desktop/run_notification.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tessel::desktop {
namespace {

// Each failure line carries a carriage return and indentation before its reason; the notification
// body shows the two joined by " - ".
log::RunRecord Record(const QString &group, quint64 failed, bool stopped)
{
    log::RunRecord record;
    record.end = QDateTime(QDate(2026, 12, 12), QTime(2, 31));
    record.start = record.end.addSecs(-60);
    record.startedby = log::RunStarter::timer;
    record.kind = QStringLiteral("group");
    record.groups = {group};
    record.copied = 1;
    record.failed = failed;
    record.stopped = stopped;
    for (quint64 i = 0; i < failed; ++i)
        record.failures.append(QStringLiteral("File: /home/ann/%1.txt\r    - [Permission denied]").arg(i));
    return record;
}

class RunNotificationTest : public ::testing::Test
{
protected:
    // US English fixes a month/day, AM/PM form for the date and time in the body. TearDown
    // restores the C locale so other tests are not affected.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(RunNotificationTest, AFailedRunIsToldWithWhatFailed)
{
    const std::optional<DesktopNotification> told =
        UnattendedRunNotification({Record(QStringLiteral("Docs"), 4, false)}, true, false);
    ASSERT_TRUE(told);
    // A run with failures is told as urgent.
    EXPECT_TRUE(told->urgent);
    EXPECT_EQ(told->summary.toStdString(), "The backup of \"Docs\" had failures");
    // The first three failures; the count says the rest.
    EXPECT_EQ(told->body.toStdString(),
              "The timer's run of \"Docs\" on 12/12/2026 2:31:00 AM: 1 file copied, 0 skipped, 4 failed.\n"
              "File: /home/ann/0.txt - [Permission denied]\n"
              "File: /home/ann/1.txt - [Permission denied]\n"
              "File: /home/ann/2.txt - [Permission denied]");
}

TEST_F(RunNotificationTest, WhatIsToldFollowsTheRunsAndTheOptions)
{
    struct Case
    {
        const char *what;
        std::vector<log::RunRecord> runs;
        bool onfailure, onsuccess;
        const char *summary; // nullptr: nothing is told
    };
    const log::RunRecord clean = Record(QStringLiteral("Docs"), 0, false);
    const log::RunRecord failed = Record(QStringLiteral("Mail"), 1, false);
    const log::RunRecord stopped = Record(QStringLiteral("Music"), 0, true);
    // onfailure and onsuccess are the second and third arguments. A clean run is told only with
    // onsuccess, and a stopped run counts as gone wrong. Failures are not told without onfailure,
    // even when successes are asked for.
    const Case cases[] = {
        {"a clean run", {clean}, true, false, nullptr},
        {"a clean run, successes asked for", {clean}, true, true, "The backup of \"Docs\" is complete"},
        {"two clean runs, successes asked for", {clean, clean}, true, true, "2 backups are complete"},
        {"a stopped run", {stopped}, true, false, "The backup of \"Music\" was stopped"},
        {"failures not to be told", {failed}, false, true, nullptr},
        {"one of three", {clean, failed, clean}, true, false, "The backup of \"Mail\" had failures"},
        {"two of three",
         {failed, clean, stopped},
         true,
         false,
         "2 of 3 backups had failures or were stopped"},
        {"no run at all", {}, true, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DesktopNotification> told =
            UnattendedRunNotification(c.runs, c.onfailure, c.onsuccess);
        if (!c.summary) {
            EXPECT_FALSE(told);
            continue;
        }
        ASSERT_TRUE(told);
        EXPECT_EQ(told->summary.toStdString(), c.summary);
    }
    // The runs that went wrong are each named; a clean one beside them is not.
    const std::optional<DesktopNotification> two =
        UnattendedRunNotification({failed, clean, stopped}, true, false);
    ASSERT_TRUE(two);
    // Two of the three runs went wrong, so exactly two run lines appear.
    EXPECT_EQ(two->body.count(QStringLiteral("The timer's run")), 2);
    EXPECT_FALSE(two->body.contains(QStringLiteral("\"Docs\"")));
}

TEST_F(RunNotificationTest, MarkupIsEscapedOnlyWhereTheServiceReadsIt)
{
    const QString text = QStringLiteral("File: /a/<b>&c.txt - [x]");
    // Without markup the text passes unchanged; with markup, <, > and & become entities.
    EXPECT_EQ(BodyText(text, false), text);
    EXPECT_EQ(BodyText(text, true), QStringLiteral("File: /a/&lt;b&gt;&amp;c.txt - [x]"));
}

} // namespace
} // namespace tessel::desktop
