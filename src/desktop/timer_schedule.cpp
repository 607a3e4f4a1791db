/*
 * Converts a backup group's Schedule into the texts that carry it, and reads one of those texts
 * back. From the group title it builds systemd unit names; from the schedule it builds an
 * OnCalendar expression, the drop-in that sets it, a crontab line and words for the window.
 * ScheduleFromDropIn reads back only the calendar shapes OnCalendarOf writes: CalendarInDropIn
 * supplies the last OnCalendar= value, and Persistent= supplies the catch-up flag. kDayNames is
 * indexed by weekday minus 1, both to write a calendar's day and to match it when reading.
 */
#include "desktop/timer_schedule.h"

#include <QLocale>
#include <QRegularExpression>

namespace tessel::desktop {
namespace {

// Index is weekday - 1, so weekday 1 is Mon and 7 is Sun; the reader's loop over this table
// depends on the same order.
const QString kDayNames[] = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                             QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                             QStringLiteral("Sun")};
// systemd's limit on a unit name's length.
constexpr qsizetype kLongestUnitName = 255;

// Pads to two digits, so 5 gives "05" and 30 stays "30"; the reader's regex expects exactly two
// digits for hour and minute.
QString TwoDigits(int number)
{
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

// One word for a POSIX shell: in single quotes, a quote inside as '\''.
QString ShellWord(const QString &text)
{
    QString quoted = text;
    // Example: it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new
    // quoted run opens.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// Works on UTF-8 bytes, so a non-ASCII letter becomes one \xNN per byte: "é" gives "\xc3\xa9", and
// "My Backup/2" gives "My\x20Backup-2", with lower-case hex digits.
QString SystemdEscape(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString escaped;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A "." counts as plain only after the first byte, so ".x" gives "\x2ex"; "-" is not in
        // the set and gets escaped, so every "-" in the result stands for a "/".
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == ':' || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            escaped += QLatin1Char('-');
        else if (plain)
            escaped += QLatin1Char(char(c));
        else
            escaped += QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
    }
    return escaped;
}

QString TimerUnitName(const QString &groupTitle)
{
    // An empty result stands for no usable name, both here and in ServiceUnitName.
    if (groupTitle.isEmpty())
        return QString();
    const QString name =
        QStringLiteral("tesselbackup@") + SystemdEscape(groupTitle) + QStringLiteral(".timer");
    // The escaped text is ASCII only, so size() counts bytes; a title whose escaping pushes the
    // whole name past 255 gives an empty name, not a shortened one.
    return name.size() <= kLongestUnitName ? name : QString();
}

QString ServiceUnitName(const QString &groupTitle)
{
    // Derived from the timer name, so both names share one escaping and one length check; an empty
    // timer name passes through unchanged.
    QString name = TimerUnitName(groupTitle);
    if (name.isEmpty())
        return name;
    name.chop(int(qstrlen(".timer")));
    return name + QStringLiteral(".service");
}

QString OnCalendarOf(const Schedule &schedule)
{
    const QString minute = TwoDigits(schedule.time.minute());
    const QString hourMinute = TwoDigits(schedule.time.hour()) + QLatin1Char(':') + minute;
    switch (schedule.repeat) {
    case Repeat::none:
        break;
    case Repeat::hourly:
        return QStringLiteral("*-*-* *:") + minute + QStringLiteral(":00");
    case Repeat::daily:
        return QStringLiteral("*-*-* ") + hourMinute + QStringLiteral(":00");
    case Repeat::weekly:
        // weekday is clamped to 1..7 before indexing, so 0 writes Mon and 9 writes Sun. Weekly,
        // weekday 3 at 02:30 gives "Wed *-*-* 02:30:00"; hourly at minute 15 gives "*-*-*
        // *:15:00", with the hour ignored.
        return kDayNames[qBound(1, schedule.weekday, 7) - 1] + QStringLiteral(" *-*-* ") + hourMinute +
               QStringLiteral(":00");
    }
    return QString();
}

QString DropInFileName()
{
    return QStringLiteral("schedule.conf");
}

QByteArray DropInText(const Schedule &schedule)
{
    // The empty OnCalendar= resets the calendar list inherited from the template, so the
    // template's daily midnight run does not stay beside the new time; it must come before the new
    // value.
    QByteArray text = "# When Tessel Backup runs this group, as set in its window (\"Schedule this backup "
                      "group\").\n"
                      "[Timer]\n"
                      "OnCalendar=\n";
    text += "OnCalendar=" + OnCalendarOf(schedule).toUtf8() + '\n';
    text += schedule.catchup ? "Persistent=true\n" : "Persistent=false\n";
    return text;
}

QString CalendarInDropIn(const QByteArray &text)
{
    QString calendar;
    // Each matching line overwrites the previous one, so the final OnCalendar= wins: the reset
    // line followed by "*-*-* 02:30:00" yields "*-*-* 02:30:00", and a lone reset yields empty.
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("OnCalendar="))
            calendar = QString::fromUtf8(line.mid(int(qstrlen("OnCalendar=")))).trimmed();
    }
    return calendar;
}

std::optional<Schedule> ScheduleFromDropIn(const QByteArray &text)
{
    // Accepts only what OnCalendarOf writes: an optional day name, "*-*-*", a two-digit hour or
    // "*", a two-digit minute and ":00" seconds. Any other form, an empty one included, gives
    // nullopt.
    static const QRegularExpression form(
        QStringLiteral("^(?:(Mon|Tue|Wed|Thu|Fri|Sat|Sun) )?\\*-\\*-\\* (\\*|\\d\\d):(\\d\\d):00$"));
    const QRegularExpressionMatch match = form.match(CalendarInDropIn(text));
    if (!match.hasMatch())
        return std::nullopt;
    Schedule schedule;
    const bool hourly = match.captured(2) == QLatin1String("*");
    // OnCalendarOf never writes a day name with a "*" hour, so that pairing is refused rather than
    // read as hourly or weekly.
    if (hourly && match.hasCaptured(1))
        return std::nullopt;
    const int hour = hourly ? 0 : match.captured(2).toInt();
    schedule.time = QTime(hour, match.captured(3).toInt());
    // The regex lets through hours 24-99 and minutes 60-99; QTime is invalid for them, so "*-*-*
    // 25:00:00" gives nullopt here.
    if (!schedule.time.isValid())
        return std::nullopt;
    schedule.repeat = hourly ? Repeat::hourly : match.hasCaptured(1) ? Repeat::weekly : Repeat::daily;
    if (match.hasCaptured(1)) {
        for (int day = 1; day <= 7; ++day) {
            // The regex admits only these seven names, so exactly one of them matches and sets
            // weekday.
            if (kDayNames[day - 1] == match.captured(1))
                schedule.weekday = day;
        }
    }
    // Catch-up stays true when there is no Persistent= line; otherwise the last such line decides,
    // and any value other than exactly "true" turns it off.
    schedule.catchup = true;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("Persistent="))
            schedule.catchup = line.mid(int(qstrlen("Persistent="))).trimmed() == "true";
    }
    return schedule;
}

Schedule TemplateSchedule()
{
    Schedule schedule;
    schedule.repeat = Repeat::daily;
    schedule.time = QTime(0, 0);
    return schedule;
}

QString CronLine(const Schedule &schedule, const QString &program, const QString &groupTitle)
{
    // cron fields take plain numbers, so 02:05 writes minute "5" and hour "2", with no padding.
    const QString minute = QString::number(schedule.time.minute());
    const QString hour = QString::number(schedule.time.hour());
    QString when;
    switch (schedule.repeat) {
    case Repeat::none:
        return QString();
    case Repeat::hourly:
        when = minute + QStringLiteral(" * * * *");
        break;
    case Repeat::daily:
        when = minute + QLatin1Char(' ') + hour + QStringLiteral(" * * *");
        break;
    // Example: weekday 1 stays 1, and weekday 7 becomes 7 % 7 = 0; at 02:30 the fields read "30 2
    // * * 1" for Monday.
    case Repeat::weekly:
        // cron counts the days from Sunday, 0.
        when = minute + QLatin1Char(' ') + hour + QStringLiteral(" * * ") +
               QString::number(qBound(1, schedule.weekday, 7) % 7);
        break;
    }
    // Each word is single-quoted for the shell that cron runs the line with; the fixed argument
    // QUITPROGRAM follows unquoted.
    QString command =
        ShellWord(program) + QLatin1Char(' ') + ShellWord(groupTitle) + QStringLiteral(" QUITPROGRAM");
    // cron takes an unescaped "%" for the end of the command.
    command.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return when + QLatin1Char(' ') + command;
}

QString ScheduleText(const Schedule &schedule)
{
    const QString time = schedule.time.toString(QStringLiteral("HH:mm"));
    switch (schedule.repeat) {
    case Repeat::none:
        break;
    case Repeat::hourly:
        // The hour plays no part: minute 15 gives "every hour at 15 minutes past".
        return QStringLiteral("every hour at %1 minutes past").arg(schedule.time.minute());
    case Repeat::daily:
        return QStringLiteral("every day at ") + time;
    case Repeat::weekly:
        // QLocale's dayName numbers Monday 1 through Sunday 7, the same as weekday, and the
        // English locale keeps the words fixed whatever the system locale is.
        return QStringLiteral("every ") + QLocale(QLocale::English).dayName(qBound(1, schedule.weekday, 7)) +
               QStringLiteral(" at ") + time;
    }
    return QStringLiteral("not scheduled");
}

} // namespace tessel::desktop
