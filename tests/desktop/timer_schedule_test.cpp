/*
 * Checks the text this code produces against systemd's own tools. Unit names are compared with
 * systemd-escape, and calendar expressions and their next elapse with systemd-analyze. Drop-in
 * files are written and read back, and cron lines are compared as exact strings. RunTool is the
 * only way a tool is run. A missing tool skips the test or, for systemd-analyze, leaves only the
 * text checks. Make fills in the weekday and the catch-up flag, so most cases name just a repeat
 * and a time.
 */
#include "desktop/timer_schedule.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tessel::desktop {
namespace {

Schedule Make(Repeat repeat, QTime time, int weekday = 1, bool catchup = true)
{
    return Schedule{repeat, time, weekday, catchup};
}

// Runs a systemd tool; its standard output, or nothing when it is missing or failed.
std::optional<QString>
RunTool(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // A missing tool returns nullopt before anything is started, and callers take that as a reason
    // to skip.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A run over 60 s, a crash or a nonzero exit all count as failure. On success the output is
    // returned whole, trailing newline included.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(TimerScheduleTest, UnitNamesAreEscapedAsSystemdEscapesThem)
{
    const QStringList titles = {
        QStringLiteral("Documents"),       QStringLiteral("My Docs"),
        QStringLiteral("back-up - daily"), QStringLiteral("a/b//c"),
        QStringLiteral(".hidden.d"),       QStringLiteral("back\\slash: und_so"),
        QStringLiteral("Fotos 写真 é"),    QStringLiteral("'quoted' \"too\" %i $HOME")};
    // Checked before any tool is run, so without the tool the test skips instead of failing on the
    // first title.
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-escape")).isEmpty())
        GTEST_SKIP() << "systemd-escape is missing (scripts/install-deps.sh package-check)";
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        // -- ends the options, so the title is always taken as text.
        const std::optional<QString> escaped =
            RunTool(QStringLiteral("systemd-escape"), {QStringLiteral("--"), title});
        ASSERT_TRUE(escaped);
        EXPECT_EQ(SystemdEscape(title), escaped->trimmed());
        EXPECT_EQ(TimerUnitName(title),
                  QStringLiteral("tesselbackup@") + escaped->trimmed() + QStringLiteral(".timer"));
        // The service gives the program exactly the title back.
        const std::optional<QString> back =
            RunTool(QStringLiteral("systemd-escape"),
                    {QStringLiteral("--unescape"), QStringLiteral("--"), SystemdEscape(title)});
        ASSERT_TRUE(back);
        // chopped(1) drops only the newline the tool prints, so blanks at either end of a title
        // would survive where trimmed would remove them.
        EXPECT_EQ(back->chopped(1), title);
    }
}

TEST(TimerScheduleTest, ANameTooLongForAUnitHasNoTimer)
{
    // An empty title gives no unit name.
    EXPECT_EQ(TimerUnitName(QString()), QString());
    // The prefix and suffix take 19 characters, so 236 plain characters make 255, the longest name
    // accepted; one character more gives an empty name.
    EXPECT_EQ(TimerUnitName(QString(236, QLatin1Char('a'))).size(), 255);
    EXPECT_EQ(TimerUnitName(QString(237, QLatin1Char('a'))), QString());
    // Escaped, a blank takes four characters.
    EXPECT_EQ(TimerUnitName(QString(60, QLatin1Char(' '))), QString());
    EXPECT_EQ(ServiceUnitName(QStringLiteral("My Docs")), QStringLiteral("tesselbackup@My\\x20Docs.service"));
}

TEST(TimerScheduleTest, CalendarsAreOnesSystemdTakesAsTheyStand)
{
    struct Case
    {
        Schedule schedule;
        QString calendar;
        QString firstElapse; // after 2026-12-09 (a Wednesday) 10:00 UTC
        QString words;
    };
    const Case cases[] = {
        {Make(Repeat::hourly, QTime(3, 15)), "*-*-* *:15:00", "Wed 2026-12-09 10:15:00 UTC",
         "every hour at 15 minutes past"},
        {Make(Repeat::daily, QTime(2, 30)), "*-*-* 02:30:00", "Thu 2026-12-10 02:30:00 UTC",
         "every day at 02:30"},
        {Make(Repeat::daily, QTime(23, 5)), "*-*-* 23:05:00", "Wed 2026-12-09 23:05:00 UTC",
         "every day at 23:05"},
        {Make(Repeat::weekly, QTime(7, 0), 1), "Mon *-*-* 07:00:00", "Mon 2026-12-14 07:00:00 UTC",
         "every Monday at 07:00"},
        {Make(Repeat::weekly, QTime(18, 45), 7), "Sun *-*-* 18:45:00", "Sun 2026-12-13 18:45:00 UTC",
         "every Sunday at 18:45"},
    };
    // UTC makes systemd-analyze print the elapse in UTC, as the cases expect. Turning colours off
    // keeps escape codes out of the text being searched.
    QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    utc.insert(QStringLiteral("SYSTEMD_COLORS"), QStringLiteral("0"));
    const bool haveAnalyze = !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.calendar.toStdString());
        // Hourly uses only the minute of its time, and weekdays 1 and 7 become Mon and Sun.
        EXPECT_EQ(OnCalendarOf(c.schedule), c.calendar);
        EXPECT_EQ(ScheduleText(c.schedule), c.words);
        if (!haveAnalyze)
            continue;
        const std::optional<QString> shown = RunTool(
            QStringLiteral("systemd-analyze"),
            {QStringLiteral("calendar"), QStringLiteral("--base-time=2026-12-09 10:00:00 UTC"), c.calendar},
            utc);
        ASSERT_TRUE(shown) << "systemd-analyze calendar refused it";
        // A normalized form equal to the calendar shows systemd keeps it exactly as written.
        EXPECT_TRUE(shown->contains(QStringLiteral("Normalized form: ") + c.calendar))
            << shown->toStdString();
        // From a Wednesday 10:00 base, a daily 02:30 falls on the next day while 23:05 falls on
        // the same day.
        EXPECT_TRUE(shown->contains(QStringLiteral("Next elapse: ") + c.firstElapse)) << shown->toStdString();
    }
    // A default schedule has no calendar.
    EXPECT_EQ(OnCalendarOf(Schedule{}), QString());
    // Skipped after the loop, so the text checks still ran, but the result shows the tool was
    // missing.
    if (!haveAnalyze)
        GTEST_SKIP() << "systemd-analyze is missing: only the texts were checked";
}

TEST(TimerScheduleTest, ADropInReadsBackAsItsSchedule)
{
    const Schedule schedules[] = {
        Make(Repeat::hourly, QTime(0, 59)),
        Make(Repeat::daily, QTime(0, 0), 1, false),
        Make(Repeat::weekly, QTime(12, 34), 3),
        Make(Repeat::weekly, QTime(23, 59), 7, false),
    };
    for (const Schedule &schedule : schedules) {
        const QByteArray text = DropInText(schedule);
        // The empty OnCalendar= clears any calendar the unit already had, so the drop-in's line is
        // the only one.
        EXPECT_TRUE(text.contains(
            QByteArray("[Timer]\nOnCalendar=\nOnCalendar=" + OnCalendarOf(schedule).toUtf8() + "\n")));
        const std::optional<Schedule> read = ScheduleFromDropIn(text);
        ASSERT_TRUE(read) << text.toStdString();
        Schedule expected = schedule;
        // An hourly calendar keeps only the minute, so it reads back at hour zero. Non-weekly
        // calendars keep no weekday, so that field is taken from what was read.
        if (schedule.repeat == Repeat::hourly)
            expected.time = QTime(0, schedule.time.minute());
        if (schedule.repeat != Repeat::weekly)
            expected.weekday = read->weekday;
        EXPECT_EQ(*read, expected) << text.toStdString();
    }
    // A calendar written by hand is shown as it stands, not taken for one of ours.
    const QByteArray byHand = "[Timer]\nOnCalendar=\nOnCalendar=Mon..Fri *-*-* 08:00\n";
    EXPECT_FALSE(ScheduleFromDropIn(byHand));
    EXPECT_EQ(CalendarInDropIn(byHand), QStringLiteral("Mon..Fri *-*-* 08:00"));
    // Hour 25 is not a valid time, and a weekday with an hourly pattern is not a form these
    // schedules write, so neither reads back.
    EXPECT_FALSE(ScheduleFromDropIn("OnCalendar=*-*-* 25:00:00\n"));
    EXPECT_FALSE(ScheduleFromDropIn("OnCalendar=Mon *-*-* *:10:00\n"));
}

TEST(TimerScheduleTest, CronLinesStartTheGroupAsTheTimerWould)
{
    const QString program = QStringLiteral("/usr/bin/tesselbackup");
    // Cron fields are minute, hour, day of month, month and weekday; hourly fills only the minute.
    EXPECT_EQ(CronLine(Make(Repeat::hourly, QTime(9, 5)), program, QStringLiteral("Docs")),
              QStringLiteral("5 * * * * '/usr/bin/tesselbackup' 'Docs' QUITPROGRAM"));
    EXPECT_EQ(CronLine(Make(Repeat::daily, QTime(2, 30)), program, QStringLiteral("My Docs")),
              QStringLiteral("30 2 * * * '/usr/bin/tesselbackup' 'My Docs' QUITPROGRAM"));
    // A single quote is closed, escaped and reopened. % gets a backslash because cron treats a
    // bare % in the command specially. Weekday 7 becomes cron's 0.
    EXPECT_EQ(CronLine(Make(Repeat::weekly, QTime(18, 0), 7), program, QStringLiteral("Ann's 100% backup")),
              QStringLiteral("0 18 * * 0 '/usr/bin/tesselbackup' 'Ann'\\''s 100\\% backup' QUITPROGRAM"));
    // Field 4 is the weekday, and Monday stays 1.
    EXPECT_EQ(CronLine(Make(Repeat::weekly, QTime(18, 0), 1), program, QStringLiteral("x"))
                  .section(QLatin1Char(' '), 4, 4),
              QStringLiteral("1"));
    // A default schedule gives no cron line.
    EXPECT_EQ(CronLine(Schedule{}, program, QStringLiteral("Docs")), QString());
}

} // namespace
} // namespace tessel::desktop
