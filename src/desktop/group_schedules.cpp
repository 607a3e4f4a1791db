#include "desktop/group_schedules.h"

#include "platform/file_name_codec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::desktop {
namespace {

bool Exists(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(platform::EncodeFileName(path).constData(), &info) == 0;
}

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return QByteArray();
    return file.readAll();
}

QString WriteFile(const QString &path, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("Could not make the folder ") + QFileInfo(path).path();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return path + QStringLiteral(": ") + file.errorString();
    return QString();
}

void RemoveDropIn(const QString &path)
{
    QFile::remove(path);
    // The unit's drop-in folder goes too when nothing else is left in it.
    QDir().rmdir(QFileInfo(path).path());
}

QString NotInstalled()
{
    return QStringLiteral(
        "The systemd units of Tessel Backup (tesselbackup@.timer and tesselbackup@.service) "
        "are not installed where the user manager looks for them. Install the program's "
        "package, or run \"make install\", and try again.");
}

} // namespace

QString UserUnitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/systemd/user");
}

GroupSchedules::GroupSchedules(UserManagerPort &manager, QString unitFolder)
    : manager_(manager)
    , unitFolder_(std::move(unitFolder))
{}

QString GroupSchedules::DropInPath(const QString &unit) const
{
    return unitFolder_ + QLatin1Char('/') + unit + QStringLiteral(".d/") + DropInFileName();
}

QString GroupSchedules::WantsLink(const QString &unit) const
{
    return unitFolder_ + QStringLiteral("/timers.target.wants/") + unit;
}

bool GroupSchedules::IsScheduled(const QString &groupTitle) const
{
    const QString unit = TimerUnitName(groupTitle);
    return !unit.isEmpty() && (Exists(DropInPath(unit)) || Exists(WantsLink(unit)));
}

ScheduleState GroupSchedules::Read(const QString &groupTitle)
{
    ScheduleState state;
    const QString unit = TimerUnitName(groupTitle);
    if (unit.isEmpty())
        return state;
    const bool available = manager_.Available();
    const bool enabled =
        available ? manager_.UnitFileState(unit) == QLatin1String("enabled") : Exists(WantsLink(unit));
    if (!enabled)
        return state;
    const QString dropIn = DropInPath(unit);
    if (!Exists(dropIn)) {
        state.schedule = TemplateSchedule();
    } else {
        const QByteArray text = ReadSmallFile(dropIn);
        if (const std::optional<Schedule> schedule = ScheduleFromDropIn(text))
            state.schedule = *schedule;
        else
            state.handwritten = CalendarInDropIn(text);
    }
    if (available)
        state.next = manager_.NextElapse(unit);
    return state;
}

QString GroupSchedules::Enable(const QString &unit, std::optional<QDateTime> *next)
{
    QString error = manager_.Reload();
    if (!error.isEmpty())
        return error;
    if (manager_.LoadState(unit) == QLatin1String("not-found"))
        return NotInstalled();
    error = manager_.EnableUnitFiles({unit});
    if (error.isEmpty())
        error = manager_.RestartUnit(unit);
    if (error.isEmpty() && next)
        *next = manager_.NextElapse(unit);
    return error;
}

QString GroupSchedules::Apply(const QString &groupTitle, const Schedule &schedule,
                              std::optional<QDateTime> *next)
{
    if (schedule.repeat == Repeat::none)
        return Remove(groupTitle);
    const QString unit = TimerUnitName(groupTitle);
    if (unit.isEmpty())
        return QStringLiteral("The group's name is too long for a timer's name.");
    if (!manager_.Available())
        return QStringLiteral("No systemd user manager is running.");
    const QString dropIn = DropInPath(unit);
    const bool hadDropIn = Exists(dropIn);
    const QByteArray previous = ReadSmallFile(dropIn);
    QString error = WriteFile(dropIn, DropInText(schedule));
    if (!error.isEmpty())
        return error;
    error = Enable(unit, next);
    // What the manager refused leaves the group as it was: a timer that cannot run keeps no drop-in that
    // would make it look scheduled.
    if (!error.isEmpty()) {
        if (hadDropIn)
            WriteFile(dropIn, previous);
        else
            RemoveDropIn(dropIn);
    }
    return error;
}

QString GroupSchedules::Remove(const QString &groupTitle)
{
    const QString unit = TimerUnitName(groupTitle);
    if (unit.isEmpty())
        return QString();
    if (!manager_.Available()) {
        // Without the manager only the files can change; it reads them when it next starts.
        ::unlink(platform::EncodeFileName(WantsLink(unit)).constData());
        RemoveDropIn(DropInPath(unit));
        return QString();
    }
    // A timer that is not running has nothing to stop; that is no failure.
    manager_.StopUnit(unit);
    QString error = manager_.DisableUnitFiles({unit});
    RemoveDropIn(DropInPath(unit));
    const QString reloaded = manager_.Reload();
    return error.isEmpty() ? reloaded : error;
}

QString GroupSchedules::Move(const QString &oldTitle, const QString &newTitle)
{
    const QString oldUnit = TimerUnitName(oldTitle);
    const QString newUnit = TimerUnitName(newTitle);
    if (oldUnit == newUnit || !IsScheduled(oldTitle))
        return QString();
    if (newUnit.isEmpty())
        return QStringLiteral(
            "The group's new name is too long for a timer's name, so it runs no longer by itself.");
    const bool hadDropIn = Exists(DropInPath(oldUnit));
    const QByteArray dropIn = ReadSmallFile(DropInPath(oldUnit));
    const bool available = manager_.Available();
    const bool enabled =
        available ? manager_.UnitFileState(oldUnit) == QLatin1String("enabled") : Exists(WantsLink(oldUnit));
    const QByteArray linkTarget = QFile::encodeName(QFile::symLinkTarget(WantsLink(oldUnit)));
    QString error = Remove(oldTitle);
    if (!error.isEmpty())
        return error;
    if (hadDropIn) {
        error = WriteFile(DropInPath(newUnit), dropIn);
        if (!error.isEmpty())
            return error;
    }
    if (!enabled)
        return QString();
    if (available)
        return Enable(newUnit, nullptr);
    // Without the manager the link it would make is made here, pointing where the old one pointed; the
    // manager takes it up when it next starts.
    const QByteArray link = platform::EncodeFileName(WantsLink(newUnit));
    if (linkTarget.isEmpty() || ::symlink(linkTarget.constData(), link.constData()) != 0)
        return QStringLiteral("The renamed group's timer could not be enabled: ") +
               QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

} // namespace tessel::desktop
