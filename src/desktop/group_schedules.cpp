/*
 * Keeps each group's schedule as systemd user-unit files: a timer instance whose name
 * TimerUnitName derives from the group's title, enabled through a link in timers.target.wants, and
 * a drop-in beside it holding the calendar. When the user manager runs, Read, Apply, Remove and
 * Move ask it through UserManagerPort; otherwise they change only the files, which the manager
 * reads when it next starts. Apply writes the drop-in before asking the manager to reload and
 * enable the unit, and restores the earlier state when the manager refuses. Move removes the old
 * unit, rewrites its drop-in under the new name and enables that. An empty unit name means the
 * title cannot be scheduled.
 */
#include "desktop/group_schedules.h"

#include "common/system_error.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace tessel::desktop {
namespace {

bool Exists(const QString &path)
{
    // Links are not followed, so a wants link whose target is gone still counts as present.
    return platform::StatNoFollow(path).has_value();
}

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, or is over 64 KiB, reads as empty; an empty drop-in parses as
    // no schedule.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return QByteArray();
    return file.readAll();
}

bool WriteFile(const QString &path, const QByteArray &text, QString *errorText)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return FailWith(errorText, QStringLiteral("Could not make the folder ") + QFileInfo(path).path());
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // the old drop-in whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return FailWith(errorText, path + QStringLiteral(": ") + file.errorString());
    return true;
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
    // For example, unit U in folder F gives F/U.d/ followed by DropInFileName().
    return unitFolder_ + QLatin1Char('/') + unit + QStringLiteral(".d/") + DropInFileName();
}

QString GroupSchedules::WantsLink(const QString &unit) const
{
    return unitFolder_ + QStringLiteral("/timers.target.wants/") + unit;
}

bool GroupSchedules::IsScheduled(const QString &groupTitle) const
{
    const QString unit = TimerUnitName(groupTitle);
    // Needs no manager: either file on its own marks the group as scheduled.
    return !unit.isEmpty() && (Exists(DropInPath(unit)) || Exists(WantsLink(unit)));
}

ScheduleState GroupSchedules::Read(const QString &groupTitle)
{
    ScheduleState state;
    const QString unit = TimerUnitName(groupTitle);
    if (unit.isEmpty())
        return state;
    const bool available = manager_.Available();
    // A running manager's answer is taken; without one, the presence of the wants link stands in
    // for it.
    const bool enabled =
        available ? manager_.UnitFileState(unit) == QLatin1String("enabled") : Exists(WantsLink(unit));
    if (!enabled)
        return state;
    const QString dropIn = DropInPath(unit);
    if (!Exists(dropIn)) {
        // Enabled but without a drop-in of ours, the timer runs on the template's own calendar.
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

bool GroupSchedules::Enable(const QString &unit, std::optional<QDateTime> *next, QString *errorText)
{
    // The reload comes first so that the manager sees the drop-in just written before the unit is
    // enabled and restarted.
    if (!manager_.Reload(errorText))
        return false;
    // After a reload, "not-found" means the template units themselves are missing, not just this
    // instance.
    if (manager_.LoadState(unit) == QLatin1String("not-found"))
        return FailWith(errorText, NotInstalled());
    if (!manager_.EnableUnitFiles({unit}, errorText) || !manager_.RestartUnit(unit, errorText))
        return false;
    // Asked only after the restart, so the next run reflects the new calendar.
    if (next)
        *next = manager_.NextElapse(unit);
    return true;
}

bool GroupSchedules::Apply(const QString &groupTitle, const Schedule &schedule,
                           std::optional<QDateTime> *next, QString *errorText)
{
    if (schedule.repeat == Repeat::none)
        return Remove(groupTitle, errorText);
    const QString unit = TimerUnitName(groupTitle);
    if (unit.isEmpty())
        return FailWith(errorText, QStringLiteral("The group's name is too long for a timer's name."));
    if (!manager_.Available())
        return FailWith(errorText, QStringLiteral("No systemd user manager is running."));
    const QString dropIn = DropInPath(unit);
    // The old drop-in's presence and text are taken before it is overwritten, so a refusal can put
    // them back.
    const bool hadDropIn = Exists(dropIn);
    const QByteArray previous = ReadSmallFile(dropIn);
    if (!WriteFile(dropIn, DropInText(schedule), errorText))
        return false;
    if (Enable(unit, next, errorText))
        return true;
    // What the manager refused leaves the group as it was: a timer that cannot run keeps no drop-in that
    // would make it look scheduled.
    if (hadDropIn)
        WriteFile(dropIn, previous, nullptr);
    else
        RemoveDropIn(dropIn);
    // Reached only after the manager refused; errorText already holds its reason.
    return false;
}

bool GroupSchedules::Remove(const QString &groupTitle, QString *errorText)
{
    const QString unit = TimerUnitName(groupTitle);
    // A title with no unit name can never have been scheduled, so there is nothing to remove.
    if (unit.isEmpty())
        return true;
    if (!manager_.Available()) {
        // Without the manager only the files can change; it reads them when it next starts.
        platform::RemoveFile(WantsLink(unit));
        RemoveDropIn(DropInPath(unit));
        return true;
    }
    // A timer that is not running has nothing to stop; that is no failure.
    manager_.StopUnit(unit);
    QString disableError;
    const bool disabled = manager_.DisableUnitFiles({unit}, &disableError);
    // The drop-in goes even when disabling failed, and the reload then runs so that the manager
    // drops what it had read from it.
    RemoveDropIn(DropInPath(unit));
    // The reload's own failure counts only when disabling went well: the first failure is the one told.
    QString reloadError;
    const bool reloaded = manager_.Reload(&reloadError);
    if (!disabled)
        return FailWith(errorText, disableError);
    // For example, if disabling succeeds and the reload fails, the reload's error is told; if both
    // fail, the disabling error is told.
    return reloaded || FailWith(errorText, reloadError);
}

bool GroupSchedules::Move(const QString &oldTitle, const QString &newTitle, QString *errorText)
{
    const QString oldUnit = TimerUnitName(oldTitle);
    const QString newUnit = TimerUnitName(newTitle);
    // Titles that map to the same unit, or an old group with no schedule, leave nothing to move.
    if (oldUnit == newUnit || !IsScheduled(oldTitle))
        return true;
    if (newUnit.isEmpty())
        return FailWith(errorText,
                        QStringLiteral("The group's new name is too long for a timer's name, so it "
                                       "runs no longer by itself."));
    // Everything about the old unit is gathered before Remove deletes its files and link.
    const bool hadDropIn = Exists(DropInPath(oldUnit));
    const QByteArray dropIn = ReadSmallFile(DropInPath(oldUnit));
    const bool available = manager_.Available();
    const bool enabled =
        available ? manager_.UnitFileState(oldUnit) == QLatin1String("enabled") : Exists(WantsLink(oldUnit));
    // Empty when the wants entry is absent or is not a link.
    const QString linkTarget = QFile::symLinkTarget(WantsLink(oldUnit));
    if (!Remove(oldTitle, errorText))
        return false;
    // The drop-in is written under the new name before Enable, so that Enable's reload already
    // sees it.
    if (hadDropIn && !WriteFile(DropInPath(newUnit), dropIn, errorText))
        return false;
    if (!enabled)
        return true;
    if (available)
        return Enable(newUnit, nullptr, errorText);
    // Without the manager the link it would make is made here, pointing where the old one pointed; the
    // manager takes it up when it next starts. An old entry that was no link has nothing to point at.
    const int error =
        linkTarget.isEmpty() ? ENOENT : platform::MakeSymbolicLink(linkTarget, WantsLink(newUnit));
    if (error != 0)
        return FailWith(errorText, QStringLiteral("The renamed group's timer could not be enabled: ") +
                                       SystemErrorText(error));
    return true;
}

} // namespace tessel::desktop
