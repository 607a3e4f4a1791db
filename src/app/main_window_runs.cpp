// The main window's run commands: Backup, Pause, Quit/Stop, the group menu's runs, and the unattended
// run the command line asked for.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "common/messages.h"
#include "dialogs/form_run_windows.h"
#include "dialogs/preview_form.h"
#include "engine/runs_backup_runs.h"
#include "log/backup_log.h"
#include "platform/process_priority.h"
#include "widgets/my_check_list_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace tessel::app {

void TForm1::CreateHistory()
{
    history_ = new MainWindowHistory(state_, *grouplist_, this);
    Runs().SetRunEndObserver([this](const engine::RunEnd &end) { history_->RecordRunEnd(end); });
}

void TForm1::CreateRuns()
{
    backuplog_ = std::make_unique<log::BackupLog>();
    runwindows_ = std::make_unique<dialogs::FormRunWindows>(this, pausebutton, resultsform_,
                                                            [this] { return state_.mainfontsize; });
    runs_ = std::make_unique<engine::BackupRuns>(state_, runstate_, *runview_, *runwindows_, *backuplog_);
    runs_->SetSettingsChanged([this] { SettingsChanged(); });
    // "Preview" at the deletion guard: the item's preview once the run and its windows are done with.
    runs_->SetPreviewRequestObserver([this](const titemrecord &item) {
        QTimer::singleShot(0, this, [this, copy = titemrecord(item)]() mutable {
            if (!runstate_.backingup && PreviewItemOf(copy))
                RunItemOf(-1, copy, engine::RunWindowOwner::mainwindow, false, false);
        });
    });
}

bool TForm1::PreviewItemOf(const titemrecord &item)
{
    std::optional<engine::PlannedActions> plan = Runs().PreviewItem(item);
    if (!plan)
        return false;
    QWidget *front = QApplication::activeModalWidget();
    return dialogs::ShowPreview(front ? front : this,
                                QStringLiteral("backup item \"") + item.title + QLatin1Char('"'),
                                std::move(*plan), state_.mainfontsize);
}

void TForm1::Previewthisbackupgroup1Click()
{
    if (RefusedWhileModalWindowOpen())
        return;
    const int row = groupslb->currentRow();
    std::optional<engine::PlannedActions> plan = Runs().PreviewGroup(row);
    if (!plan)
        return;
    const QString title = state_.groups[size_t(row)].front().title;
    if (dialogs::ShowPreview(this, QStringLiteral("backup group \"") + title + QLatin1Char('"'),
                             std::move(*plan), state_.mainfontsize))
        Runthisbackupgroupnow1Click(1);
}

engine::BackupRuns &TForm1::Runs()
{
    // The options may have changed since the last run; the log follows them.
    backuplog_->setLogFileName(state_.logfilename);
    backuplog_->setVerboseLogging(state_.verboselogging);
    return *runs_;
}

void TForm1::backupbuttonClick()
{
    // A run changes the groups it works through ("Propagate deletions only once" items).
    if (RefusedWhileModalWindowOpen())
        return;
    const std::vector<bool> checked = grouplist_->CheckedRows();
    QStringList titles;
    for (int row = 0; row < static_cast<int>(checked.size()); ++row) {
        if (checked[size_t(row)])
            titles.append(grouplist_->Title(row));
    }
    // The run history names what the run covers; a request during a run only beeps and changes nothing.
    if (!runstate_.backingup)
        history_->SetRunningGroups(titles);
    Runs().backupbuttonClick(checked);
}

void TForm1::RunItemOf(int group, titemrecord &item, engine::RunWindowOwner caller, bool forcepropagate,
                       bool forcetimestamp)
{
    if (!runstate_.backingup) {
        history_->SetRunningItemGroup(grouplist_->Title(group));
    }
    Runs().backuponeitem(item, caller, forcepropagate, forcetimestamp);
}

void TForm1::pausebuttonClick()
{
    Runs().pausebuttonClick(engine::RunWindowOwner::mainwindow);
}

void TForm1::quitbuttonClick()
{
    // Stop always works; Quit waits until the open modal window is done with.
    if (!runstate_.backingup && RefusedWhileModalWindowOpen())
        return;
    if (Runs().quitbuttonClick(quitbutton->text()))
        close();
}

void TForm1::Runthisbackupgroupnow1Click(int tag)
{
    if (RefusedWhileModalWindowOpen())
        return;
    Runs().Runthisbackupgroupnow1Click(groupslb->currentRow(), tag);
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    if (!state_.unattendedrun)
        return;
    // A run started in the meantime (Backup pressed during the wait) finishes first.
    if (runstate_.backingup) {
        Timer1->start(1000);
        return;
    }
    UnattendedRunCalls calls;
    // An import in the second before the timer may have replaced the groups the names chose; a choice
    // that no longer exists is passed over.
    calls.backuponegroup = [this](int group) {
        if (group < state_.groupcount)
            Runs().backuponegroup(group, false, false);
    };
    calls.backuponeitem = [this](const CommandLineItem &chosen) {
        if (chosen.group >= state_.groupcount)
            return;
        tbackupgroup &group = state_.groups[static_cast<size_t>(chosen.group)];
        if (static_cast<size_t>(chosen.item) >= group.size())
            return;
        RunItemOf(chosen.group, group[static_cast<size_t>(chosen.item)], engine::RunWindowOwner::mainwindow,
                  false, false);
    };
    const UnattendedOutcome outcome = RunCommandLineChoice(state_, runstate_.counters, calls);
    exitstatus_ = outcome.ExitStatus();
    NotifyAfterUnattendedRuns();
    if (endrequested_)
        return;

    if (state_.quitafterbackup) {
        QApplication::quit();
        return;
    }
    quitbutton->setText(QStringLiteral("&Quit"));
    runstate_.counters.stoprequested = false;
    platform::SetProcessPriority(platform::ProcessPriority::High);
    ShowInformation(AutomatedBackupMessage(),
                    AutomatedBackupDetail(outcome.totalcopied, state_.commandlinetext), x() + 170, y() + 200);
    if (withoutdisplay_)
        QApplication::quit();
}

} // namespace tessel::app
