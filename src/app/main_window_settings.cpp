// The main window and its settings: every committed edit is saved soon, the last save at the end, and a
// table another program's save changed is shown anew.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "desktop/desktop_notifications.h"
#include "desktop/run_notification.h"
#include "log/backup_log.h"
#include "widgets/modal_windows.h"
#include "widgets/my_check_list_box.h"

namespace tessel::app {

void TForm1::CreateSettingsSaving()
{
    SettingsSaving::WindowCalls calls;
    // A run works through the table; an editor or a question holds indexes into it.
    calls.tableinuse = [this] { return runstate_.backingup || widgets::ModalWindowAbove(this); };
    calls.keepwindowplace = [this] { KeepWindowPlaceForSaving(); };
    calls.showmergedtable = [this] { ShowMergedSettings(); };
    calls.log = [this](const QString &text) { LogLine(text); };
    calls.ending = [this] { return endrequested_; };
    calls.withoutdisplay = [this] { return withoutdisplay_; };
    saving_ = new SettingsSaving(state_, std::move(calls), this);
    // A check mark is kept in the table as it is set; the rows read anew are no edit.
    connect(grouplist_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole))
                    SettingsChanged();
            });
}

void TForm1::SettingsChanged()
{
    saving_->Changed();
}

void TForm1::FinishSettings()
{
    if (!saving_->Finish(endrequested_ ? SettingsSaving::Moment::Quiet : SettingsSaving::Moment::End))
        return;
    // Nobody may be there to see the message of an unattended program.
    if (saving_->Failed() && startedunattended_ && state_.notifyonfailure)
        Notifications().Notify(desktop::SettingsNotSavedNotification(state_.datafilename));
}

void TForm1::LogLine(const QString &text)
{
    backuplog_->setLogFileName(state_.logfilename);
    backuplog_->writelog(text);
}

void TForm1::ShowMergedSettings()
{
    const int row = groupslb->currentRow();
    grouplist_->Reset();
    if (groupslb->count() > 0)
        groupslb->setCurrentRow(qBound(0, row, groupslb->count() - 1));
    setchecks(!state_.lowpriority);
}

} // namespace tessel::app
