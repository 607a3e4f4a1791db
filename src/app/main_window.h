#pragma once

#include "app/main_window_history.h"
#include "app/main_window_menus.h"
#include "app/main_window_run_view.h"
#include "app/settings_saving.h"
#include "app/unattended_run.h"
#include "config/program_state.h"
#include "config/settings_save.h"
#include "engine/run_counters.h"
#include "engine/run_windows.h"
#include "widgets/about_dialog.h"

#include <QMainWindow>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QSessionManager;
class QTimer;
class QToolButton;

#include <memory>
#include <optional>

namespace tessel {
namespace log {
class BackupLog;
}
namespace help {
class TkxHelpDialog;
}
namespace widgets {
class TMyCheckListBox;
}
namespace dialogs {
class FormRunWindows;
class Tfindform;
class Tresultsform;
} // namespace dialogs
namespace engine {
class BackupRuns;
} // namespace engine
namespace desktop {
class DesktopNotifier;
class NotificationPort;
class SystemdUserManager;
class UserManagerPort;
} // namespace desktop
} // namespace tessel

// The main window: the list of backup groups with their check boxes, the Backup, Pause and Quit buttons,
// the status lines and progress bar a run fills, and the Priority, Log, Tools and Help menus. It owns
// the program's state for the life of the program: start-up happens while it is built, the settings
// are saved when it is destroyed. Its concerns have classes of their own (the group list's model, the
// menus, the run view, the run history, saving the settings); the window holds them and the commands.
// The commands are many, so they are spread over files by concern; each part below names its file.
namespace tessel::app {

class GroupListModel;

class TForm1 final : public QMainWindow
{
    Q_OBJECT

    // main_window.cpp: the window's life, its events, and what it hands out.
public:
    // arguments: the command line after the program name.
    explicit TForm1(const QStringList &arguments, QWidget *parent = nullptr);
    ~TForm1() override;

    ProgramState &state() { return state_; }
    engine::RunState &runstate() { return runstate_; }
    // The groups as the list shows them: titles, check marks and the keys that follow each group.
    GroupListModel &groupList() { return *grouplist_; }
    // The menu bar's menus and the group menu.
    MainWindowMenus &menus() { return *menus_; }
    // What every run shows here: the status labels, the progress bar, the beep.
    MainWindowRunView &runView() { return *runview_; }
    // The run history: records, the rows' tooltips, and what happened while the window was closed.
    MainWindowHistory &history() { return *history_; }

    // The program's exit status once it ends: what the unattended run found, and 1 when the settings
    // could not be saved.
    int ExitStatus() const { return SettingsSaveFailed() ? qMax(exitstatus_, 1) : exitstatus_; }
    // The last save of the settings failed (they are not on disk as the program holds them).
    bool SettingsSaveFailed() const { return saving_->Failed(); }
    // Without a display nobody sees the window: the unattended run starts at once instead of after the
    // wait that lets the window paint, the program ends after it even without QUITPROGRAM (nobody could
    // close the window), and the saved window place is written back as it was read, not taken from the
    // offscreen screen.
    void SetWithoutDisplay(bool withoutDisplay);
    // Log-out, shut-down, kill or Ctrl+C: a run in progress stops as the Stop button stops it, open
    // windows close, and the program ends normally, saving its settings.
    void EndOnSignal();
    // Brings the window forward at another process's request.
    void BringToFront();
    void groupslbClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormDestroy();
    void CommitDataRequest(QSessionManager &manager);
    void ApplyStoredWindowPlace();
    // Copies the window's place into the state before it is written.
    void KeepWindowPlaceForSaving();

    // main_window_layout.cpp: the controls, named as the window's users know them, and their places as
    // the window grows and shrinks.
public:
    widgets::TMyCheckListBox *groupslb = nullptr;
    QLabel *sLabel1 = nullptr;
    QPushButton *addbutton = nullptr;
    QPushButton *editbutton = nullptr;
    QPushButton *deletebutton = nullptr;
    QPushButton *searchbtn = nullptr;
    QPushButton *backupbutton = nullptr;
    QPushButton *pausebutton = nullptr;
    QPushButton *quitbutton = nullptr;
    QLabel *itemlabel = nullptr;
    QLabel *copyinglabel = nullptr;
    QLabel *filelabel = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *numfileslabel = nullptr;
    QTimer *Timer1 = nullptr;
    // The up-down arrows that move the selected group.
    QToolButton *UpDown1Up = nullptr;
    QToolButton *UpDown1Down = nullptr;

private:
    void CreateControls();
    void FormResize();

    // main_window_editing.cpp: the commands that change the groups, and the search window.
public:
    // "&Add", and every group edit (editing true).
    void addbuttonClick(bool editing = false);
    void Editbackupgroup1Click();
    void editregistryentry();
    void deletebuttonClick();
    void UpDown1Click(bool up);
    void Options1Click();
    // Shows the search window beside this one without waiting for it.
    void searchbtnClick();
    // The one place where an editor's result enters the table: into the group with that key, or as a
    // new group at the end for key 0 (and for a group that is gone meanwhile, which the user is told).
    // rowchecked, when given, becomes the row's check mark.
    void CommitEditedGroup(quint64 key, tbackupgroup group, std::optional<bool> rowchecked = std::nullopt);

    // The position (from 1) of the item the next group edit preselects, or -1.
    int initedititem = -1;
    // A group edit is open (false while a new group is being added).
    bool editingexistinggroup = false;
    // The search window, made with this window and alive as long as it.
    dialogs::Tfindform *findform = nullptr;

private:
    // Add, Edit, Delete, the arrows and the search window.
    void CreateEditingControls();
    // While a modal window is open (an editor, a question), commands that would change what it works
    // on only beep, whatever reaches this window's buttons (a screen reader's "press" does): true then.
    bool RefusedWhileModalWindowOpen();
    // RefusedWhileBackingUp or RefusedWhileModalWindowOpen.
    bool RefusedWhileBusy();

    // main_window_runs.cpp: Backup, Pause, Quit/Stop, the group menu's runs and preview, and the
    // unattended run the command line asked for.
public:
    void backupbuttonClick();
    void pausebuttonClick();
    void quitbuttonClick();
    void Runthisbackupgroupnow1Click(int tag);
    // "Preview this backup group": what a run would do, then the run itself when the user chooses Run.
    void Previewthisbackupgroup1Click();
    // The preview of one item (from the group editor, or asked for at the deletion guard) over the
    // window in front; true when the user chose Run.
    bool PreviewItemOf(const titemrecord &item);
    void Timer1Timer();

private:
    void CreateRuns();
    // The run history gets a record at every run end.
    void CreateHistory();
    // The runs, with the backup log following the current options.
    engine::BackupRuns &Runs();
    // One item's run; group is its group's slot, or -1 for a group not in the table yet.
    void RunItemOf(int group, titemrecord &item, engine::RunWindowOwner caller, bool forcepropagate,
                   bool forcetimestamp);

    // main_window_menu_commands.cpp: the commands of the Priority, Log and Tools menus, and the group
    // menu shown over the list.
public:
    void High1Click();
    void Low1Click();
    // The priority chosen, in the state and in the menu.
    void setchecks(bool high);
    void Viewlog1Click();
    void Clearlog1Click();
    void Exportsettings1Click();
    void Importsettings1Click();

private:
    void ShowGroupMenu(const QPoint &globalPosition);
    // While a run is in progress, commands that change the groups or the settings only beep: true then.
    bool RefusedWhileBackingUp();

    // main_window_help.cpp: the Help menu's commands and F1.
public:
    void Help2Click();
    void About1Click();
    // Opens the help file beside the program, or says which file is missing.
    void showhelp();

    help::TkxHelpDialog *kxHelpDialog1 = nullptr;
    widgets::TkxAboutDialog kxAboutDialog1{this};

private:
    // The help window and the about box the Help menu opens.
    void CreateHelpWindows();

    // main_window_schedules.cpp: a group's timer, and its following the group's renames and deletion.
public:
    // "Schedule this backup group…": the schedule window for the selected group.
    void Schedulethisbackupgroup1Click();
    // Where the user manager's calls go (by default the session's own); tests put a recorder there.
    void SetUserManagerPort(desktop::UserManagerPort *port) { usermanagerport_ = port; }

private:
    desktop::UserManagerPort &UserManager();
    // A renamed or deleted group's timer follows it, unless another group still has the old title.
    void MoveGroupSchedule(const QString &oldTitle, const QString &newTitle);
    void RemoveGroupSchedule(const QString &title);

    // main_window_settings.cpp: saving the settings (settings_saving.h does the saving).
public:
    // Every edit of the groups or options the window commits (an editor's Ok, Delete, an arrow, a check
    // mark, an option, a run that used up "only once") calls this: the settings are saved a moment later,
    // edits close together in one save.
    void SettingsChanged();
    // The last save, at the end of the program; later calls do nothing.
    void FinishSettings();
    // Appends a line of the program's own to the backup log.
    void LogLine(const QString &text);

private:
    void CreateSettingsSaving();
    // Shows the table after a save merged another program's changes into it.
    void ShowMergedSettings();

    // main_window_notifications.cpp: desktop notifications.
public:
    // Where desktop notifications go (by default the session's own); tests put a recorder there.
    void SetNotificationPort(desktop::NotificationPort *port) { notificationport_ = port; }
    // Without a display, the command line's names chose nothing (a timer of a group since renamed or
    // deleted elsewhere): told to the desktop, since nothing at all gets backed up.
    void NotifyNothingToRun();

private:
    // After the unattended runs, and when their settings could not be saved.
    void NotifyAfterUnattendedRuns();
    desktop::NotificationPort &Notifications();

    // The window's parts and state.
    ProgramState state_;
    GroupListModel *grouplist_ = nullptr;
    engine::RunState runstate_;
    std::unique_ptr<log::BackupLog> backuplog_;
    std::unique_ptr<engine::BackupRuns> runs_;
    // Lives as long as the window; every interactive run refills and shows it.
    dialogs::Tresultsform *resultsform_ = nullptr;
    // The pause, results and report windows a run opens, and the Pause button it shows.
    std::unique_ptr<dialogs::FormRunWindows> runwindows_;
    std::unique_ptr<MainWindowRunView> runview_;
    std::unique_ptr<MainWindowMenus> menus_;
    MainWindowHistory *history_ = nullptr;
    SettingsSaving *saving_ = nullptr;
    int exitstatus_ = 0;
    bool withoutdisplay_ = false;
    bool endrequested_ = false; // a termination signal arrived
    bool shownonce_ = false;
    bool startedunattended_ = false;
    std::unique_ptr<desktop::DesktopNotifier> notifier_;
    desktop::NotificationPort *notificationport_ = nullptr;
    std::unique_ptr<desktop::SystemdUserManager> usermanager_;
    desktop::UserManagerPort *usermanagerport_ = nullptr;
};

} // namespace tessel::app
