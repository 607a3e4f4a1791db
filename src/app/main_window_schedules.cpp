// The main window and the groups' schedules: the group menu's "Schedule this backup group…", and a
// group's timer following it when the group is renamed or deleted.
#include "app/main_window.h"

#include "app/command_line.h"
#include "common/messages.h"
#include "common/program_folders.h"
#include "desktop/group_schedules.h"
#include "desktop/user_manager.h"
#include "dialogs/form_helpers.h"
#include "dialogs/results_form.h"
#include "dialogs/schedule_form.h"
#include "widgets/my_check_list_box.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace tessel::app {
namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Why a timer could not run this group by its title, or empty when it could. A timer starts the program
// with the title as its one name, and runs the first group of that whole title (letters a to z in either
// case alike).
QString TimerNameProblem(const ProgramState &state, int row)
{
    const QString title = state.groups[size_t(row)].front().title;
    if (title.trimmed().isEmpty())
        return QStringLiteral("A group without a name cannot run by itself: give it a name first.");
    const QString upper = UpperCaseAtoZ(title);
    if (upper == QLatin1String("QUITPROGRAM") || upper == QLatin1String("LATESTONLY"))
        return QStringLiteral("A group named ") + Quoted(title) +
               QStringLiteral(
                   " cannot run by itself: the name is a command-line keyword. Rename the group first.");
    if (desktop::TimerUnitName(title).isEmpty())
        return QStringLiteral("The group's name is too long for a timer's name: shorten it first.");
    const CommandLineChoice choice =
        MatchCommandLineNames({upper}, GroupTitlesOf(state), NameMatch::WholeTitleFirst);
    if (choice.commandlinegroups.empty() || choice.commandlinegroups.front() != row) {
        const int chosen = choice.commandlinegroups.empty() ? -1 : choice.commandlinegroups.front();
        const QString other = chosen >= 0 ? state.groups[size_t(chosen)].front().title : QString();
        return QStringLiteral("A timer runs the first group named ") + Quoted(title) +
               QStringLiteral(", and that is ") + Quoted(other) +
               QStringLiteral(", higher up the list. Give this group a name of its own, then schedule it.");
    }
    return QString();
}

// The program a crontab line starts: the name on the PATH when it is this program, else its full path.
QString ProgramForCron()
{
    QString own = ProgramFolder() + QStringLiteral("/tesselbackup");
    QString onPath = QStandardPaths::findExecutable(QStringLiteral("tesselbackup"));
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(own).canonicalFilePath())
        return onPath;
    return own;
}

bool AnyGroupTitled(const ProgramState &state, const QString &title)
{
    for (int g = 0; g < state.groupcount; ++g) {
        if (!state.groups[size_t(g)].empty() && state.groups[size_t(g)].front().title == title)
            return true;
    }
    return false;
}

} // namespace

desktop::UserManagerPort &TForm1::UserManager()
{
    if (usermanagerport_)
        return *usermanagerport_;
    if (!usermanager_)
        usermanager_ = std::make_unique<desktop::SystemdUserManager>();
    return *usermanager_;
}

void TForm1::Schedulethisbackupgroup1Click()
{
    const int row = groupslb->currentRow();
    if (row < 0 || row >= state_.groupcount || state_.IsRegistryEntry(row))
        return;
    const QString problem = TimerNameProblem(state_, row);
    if (!problem.isEmpty()) {
        ShowInformation(problem);
        return;
    }
    desktop::GroupSchedules schedules(UserManager());
    dialogs::Tscheduleform form(state_.groups[size_t(row)].front().title, schedules, ProgramForCron(), this);
    dialogs::SetWindowFontSize(&form, state_.mainfontsize);
    dialogs::PlaceBelowOwner(&form, this);
    form.exec();
}

void TForm1::MoveGroupSchedule(const QString &oldTitle, const QString &newTitle)
{
    if (oldTitle == newTitle || AnyGroupTitled(state_, oldTitle))
        return;
    desktop::GroupSchedules schedules(UserManager());
    // Asking the user manager is only worth it for a group that has a timer.
    if (!schedules.IsScheduled(oldTitle))
        return;
    QString error;
    if (!schedules.Move(oldTitle, newTitle, &error))
        ShowInformation(QStringLiteral("The group's schedule could not follow its new name."), error);
}

void TForm1::RemoveGroupSchedule(const QString &title)
{
    if (AnyGroupTitled(state_, title))
        return;
    desktop::GroupSchedules schedules(UserManager());
    if (!schedules.IsScheduled(title))
        return;
    QString error;
    if (!schedules.Remove(title, &error))
        ShowInformation(QStringLiteral("The deleted group's timer could not be removed."), error);
}

} // namespace tessel::app
