// Saving the settings: soon after every edit the main window commits, at the end, at a termination
// signal before the program winds down, and on the way out when the window system ends the program
// (a lost display). What the user confirmed is on disk within a moment, whatever ends the program.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "common/messages.h"
#include "config/settings_save.h"
#include "desktop/desktop_notifications.h"
#include "desktop/run_notification.h"
#include "log/backup_log.h"
#include "widgets/modal_windows.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace tessel::app {
namespace {

// Edits committed within this time of each other are saved together.
constexpr int kSaveDelayMilliseconds = 500;
// While a run or a modal window holds the table, a merge waits this long to reach the window.
constexpr int kAdoptRetryMilliseconds = 1000;

// The window whose settings are saved when the program is ended by exit() from inside the window
// system's code (Qt does so when the display goes away), where no destructor runs.
TForm1 *windowSavedAtExit = nullptr;

void SaveAtExit()
{
    if (windowSavedAtExit)
        windowSavedAtExit->SaveSettingsAtExit();
}

void WriteToStandardError(const QString &message, const QString &detail)
{
    const QByteArray text = WithLineFeeds(FullMessageText(message, detail, QStringLiteral("\n"))).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

QString SaveFailureMessage()
{
    return QStringLiteral("Error saving backup data");
}

} // namespace

void TForm1::CreateSettingsSaving()
{
    savetimer_ = new QTimer(this);
    savetimer_->setSingleShot(true);
    connect(savetimer_, &QTimer::timeout, this, &TForm1::SaveSettingsSoon);
    // A check mark is kept in the table as it is set; the rows read anew are no edit.
    connect(grouplist_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole))
                    SettingsChanged();
            });
    static const bool registered = std::atexit(SaveAtExit) == 0;
    Q_UNUSED(registered);
    windowSavedAtExit = this;
}

void TForm1::SettingsChanged()
{
    unsavededits_ = true;
    savetimer_->start(kSaveDelayMilliseconds);
}

bool TForm1::TableInUse() const
{
    // A run works through the table; an editor or a question holds indexes into it.
    return runstate_.backingup || widgets::ModalWindowAbove(this);
}

void TForm1::SaveSettingsSoon()
{
    if (endrequested_ || finalsavedone_)
        return;
    if (TableInUse()) {
        if (unsavededits_)
            SaveSettingsNow(SaveMoment::Soon, MergedTable::LeaveAsIs);
        if (adoptpending_)
            savetimer_->start(kAdoptRetryMilliseconds);
        return;
    }
    if (unsavededits_ || adoptpending_)
        SaveSettingsNow(SaveMoment::Soon, MergedTable::Adopt);
}

void TForm1::FinishSettings()
{
    if (finalsavedone_)
        return;
    finalsavedone_ = true;
    savetimer_->stop();
    SaveSettingsNow(endrequested_ ? SaveMoment::Quiet : SaveMoment::End, MergedTable::LeaveAsIs);
    if (windowSavedAtExit == this)
        windowSavedAtExit = nullptr;
    // Nobody may be there to see the message of an unattended program.
    if (settingssavefailed_ && startedunattended_ && state_.notifyonfailure)
        Notifications().Notify(desktop::SettingsNotSavedNotification(state_.datafilename));
}

void TForm1::SaveSettingsAtExit()
{
    // Only an edit younger than the wait before a save is not on disk yet.
    if (finalsavedone_ || !unsavededits_)
        return;
    finalsavedone_ = true;
    SaveSettingsNow(SaveMoment::Exit, MergedTable::LeaveAsIs);
}

void TForm1::SaveSettingsNow(SaveMoment moment, MergedTable mergedTable)
{
    // On the way out the window system and much of Qt are gone: the table is all there is to save, and
    // standard error the one place to tell.
    const bool exiting = moment == SaveMoment::Exit;
    if (!exiting)
        KeepWindowPlaceForSaving();
    const SettingsSave save = SaveSettings(state_, state_.datafilename, mergedTable);
    backuplog_->setLogFileName(state_.logfilename);
    const auto log = [this, exiting](const QString &text) {
        if (!exiting)
            backuplog_->writelog(text);
    };

    if (!save.saved) {
        settingssavefailed_ = true;
        // Told once while saves soon after edits keep failing, and again at the end.
        if (moment != SaveMoment::Soon || !savefailureshown_) {
            log(SaveFailureMessage() + QStringLiteral(": ") + save.errortext);
            // Nobody may be there to close a window (a signal, a lost display, no display at all).
            if (moment == SaveMoment::Quiet || exiting || withoutdisplay_)
                WriteToStandardError(SaveFailureMessage(), save.errortext);
            else
                ShowInformation(SaveFailureMessage(), save.errortext);
        }
        savefailureshown_ = true;
        return;
    }
    settingssavefailed_ = false;
    savefailureshown_ = false;
    unsavededits_ = false;

    if (!save.conflicts.isEmpty()) {
        QString text = QStringLiteral("Settings saved together with another program's changes, except: ") +
                       save.conflicts.join(QStringLiteral("; "));
        if (!save.conflictfile.isEmpty())
            text += QStringLiteral(". The other program's settings were kept as ") + save.conflictfile;
        log(text);
        if (withoutdisplay_ || moment == SaveMoment::Quiet || exiting)
            WriteToStandardError(text, QString());
    }
    if (exiting)
        return;
    if (save.merged) {
        if (mergedTable == MergedTable::Adopt)
            ShowMergedSettings();
        adoptpending_ = mergedTable != MergedTable::Adopt;
    } else if (mergedTable == MergedTable::Adopt) {
        adoptpending_ = false;
    }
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
