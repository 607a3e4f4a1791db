#pragma once

#include "desktop/timer_schedule.h"
#include "desktop/user_manager.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The schedules of backup groups as the user manager keeps them: each scheduled group has its timer
// instance enabled and a drop-in beside it in the user's unit folder saying when it runs. Everything
// asked of the manager goes through its port.
namespace tessel::desktop {

// $XDG_CONFIG_HOME/systemd/user (else ~/.config/systemd/user), where the user manager reads the user's
// own units and drop-ins.
QString UserUnitFolder();

struct ScheduleState
{
    Schedule schedule;             // Repeat::none when the group is not scheduled
    QString handwritten;           // a calendar set outside this program, shown as it stands
    std::optional<QDateTime> next; // the next run, as the manager computed it
};

class GroupSchedules
{
public:
    explicit GroupSchedules(UserManagerPort &manager, QString unitFolder = UserUnitFolder());

    bool ManagerAvailable() { return manager_.Available(); }

    // The group's timer is enabled or has a drop-in of ours (also without a manager to ask).
    bool IsScheduled(const QString &groupTitle) const;
    ScheduleState Read(const QString &groupTitle);
    // Sets the group's schedule (Repeat::none removes it); next receives the next run the manager
    // reports. Each of these answers whether it was done, the reason in errorText when not.
    bool Apply(const QString &groupTitle, const Schedule &schedule, std::optional<QDateTime> *next = nullptr,
               QString *errorText = nullptr);
    // A renamed group keeps its schedule under its new name.
    bool Move(const QString &oldTitle, const QString &newTitle, QString *errorText = nullptr);
    bool Remove(const QString &groupTitle, QString *errorText = nullptr);

private:
    QString DropInPath(const QString &unit) const;
    QString WantsLink(const QString &unit) const;
    bool Enable(const QString &unit, std::optional<QDateTime> *next, QString *errorText);

    UserManagerPort &manager_;
    QString unitFolder_;
};

} // namespace tessel::desktop
