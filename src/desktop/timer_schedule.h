#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

#include <optional>

// A backup group's schedule and the files that carry it: the systemd user timer
// "tesselbackup@<escaped title>.timer" (an instance of the installed template, which runs the group
// daily) with a drop-in that sets when it runs, and, where no user manager runs, the equivalent cron
// line. Plain text work, tested without systemd.
namespace tessel::desktop {

enum class Repeat { none, hourly, daily, weekly };

struct Schedule
{
    Repeat repeat = Repeat::none;
    QTime time = QTime(12, 0); // hourly runs use its minutes only
    int weekday = 1;           // 1 Monday ... 7 Sunday, for weekly runs
    bool catchup = true;       // a run missed while the computer was off is made up when it starts

    friend bool operator==(const Schedule &, const Schedule &) = default;
};

// systemd's escaping of a string for a unit name, as `systemd-escape` does it: "/" becomes "-", and
// "-", "\", a leading "." and every byte outside letters, digits, ":", "_" and "." become "\xNN".
QString SystemdEscape(const QString &text);

// "tesselbackup@<escaped title>.timer", or empty when the title is empty or too long for a unit name.
QString TimerUnitName(const QString &groupTitle);
// The service the timer starts, for the same title.
QString ServiceUnitName(const QString &groupTitle);

// The calendar expression for OnCalendar=; empty for Repeat::none.
QString OnCalendarOf(const Schedule &schedule);

// The drop-in file's name inside "<unit>.d/".
QString DropInFileName();
// The drop-in's text: the template's daily time cleared, this schedule's set, and whether to catch up.
QByteArray DropInText(const Schedule &schedule);
// A drop-in this program wrote, read back; nothing when it holds a calendar of another form (written by
// hand), which the caller then shows as it stands.
std::optional<Schedule> ScheduleFromDropIn(const QByteArray &text);
// The last calendar expression a drop-in sets, whatever its form.
QString CalendarInDropIn(const QByteArray &text);

// What the installed template does on its own when enabled without a drop-in: every day at midnight,
// catching up.
Schedule TemplateSchedule();

// A crontab line doing what the schedule asks (cron cannot catch up on missed runs); empty for
// Repeat::none. program is the full path of the program to start.
QString CronLine(const Schedule &schedule, const QString &program, const QString &groupTitle);

// The schedule in words: "every day at 02:30", "every Monday at 02:30", "every hour at 15 minutes past".
QString ScheduleText(const Schedule &schedule);

} // namespace tessel::desktop
