/*
 * Keeps the main window's run history. Each finished run becomes a RunRecord that is appended to
 * the history file beside the log. It is also queued when the run was unattended, and, once the
 * history has been read, added to the in-memory list behind the group rows' tooltips.
 * TellWhatHappenedWhileClosed reads that history, compares it with the stored time of the last
 * window visit, and may show a notice beside the window. KeepWindowVisit then stamps the visit's
 * end at exit, but only when that step wrote a visit.
 */
#include "app/main_window_history.h"

#include "app/command_line.h"
#include "app/group_list_model.h"
#include "common/application_info.h"
#include "common/clock.h"
#include "engine/runs_backup_runs.h"
#include "log/log_menu.h"
#include "log/run_history_notice.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tessel::app {
namespace {

log::RunStarter UnattendedStarter()
{
    // Asked only for unattended runs: a start by the timer is told apart from a start from the
    // command line.
    return StartedByTimer() ? log::RunStarter::timer : log::RunStarter::commandline;
}

// Gives the word stored as a record's kind; backupitem breaks out of the switch to the shared
// return of "item".
QString KindText(engine::backuptype kind)
{
    switch (kind) {
    case engine::backuptype::backupselected:
        return QStringLiteral("selected");
    case engine::backuptype::backupgroup:
        return QStringLiteral("group");
    case engine::backuptype::backupitem:
        break;
    }
    return QStringLiteral("item");
}

} // namespace

MainWindowHistory::MainWindowHistory(const ProgramState &state, GroupListModel &groups, QWidget *window)
    : QObject(window)
    , state_(state)
    , groups_(groups)
    , window_(window)
{}

std::vector<log::RunRecord> MainWindowHistory::TakeUnattendedRuns()
{
    // Hands over the queued records and leaves the queue empty, so each record is taken only once.
    return std::exchange(unattendedruns_, {});
}

void MainWindowHistory::RecordRunEnd(const engine::RunEnd &end)
{
    const engine::truncounters &counters = end.counters;
    log::RunRecord record;
    record.start = end.started;
    record.end = end.ended;
    record.startedby = state_.unattendedrun ? UnattendedStarter() : log::RunStarter::window;
    record.kind = KindText(end.kind);
    // The groups a record names depend on the kind. A Backup run takes the titles last given to
    // SetRunningGroups, and a group run takes its own name. An item run takes the group last given
    // to SetRunningItemGroup and has no groups when that is empty. Both setters must therefore be
    // called before the run ends.
    switch (end.kind) {
    case engine::backuptype::backupselected:
        record.groups = runninggroups_;
        break;
    case engine::backuptype::backupgroup:
        record.groups = {end.name};
        break;
    case engine::backuptype::backupitem:
        record.item = end.name;
        if (!runningitemgroup_.isEmpty())
            record.groups = {runningitemgroup_};
        break;
    }
    record.copied = counters.filescopied;
    record.skipped = counters.filesskipped;
    record.failed = counters.filesfailed;
    record.foldersfailed = counters.foldersfailed;
    record.filesdeleted = counters.filesdeleted;
    record.foldersdeleted = counters.foldersdeleted;
    record.bytescopied = counters.bytescopied;
    record.stopped = counters.stoprequested;
    record.lowdisk = counters.lowdiskrun;
    // 1 for a run with trouble as HadTrouble judges it, otherwise 0.
    record.exitstatus = record.HadTrouble() ? 1 : 0;
    // Keeps at most the first kRecordedFailures entries; mid returns fewer when the run had fewer.
    record.failures = counters.failedentries.mid(0, log::kRecordedFailures);

    // A history that cannot be written (a full disk) costs the run nothing; the backup log has its line.
    if (!state_.logfilename.isEmpty())
        log::RunHistory(log::RunHistoryFileBeside(state_.logfilename)).Append(record);
    if (state_.unattendedrun)
        unattendedruns_.push_back(record);
    // Before the first showing, history_ is not in memory yet. The file already holds this record,
    // so reading it later brings the record in.
    if (historyread_) {
        history_.push_back(record);
        groups_.RefreshToolTips();
    }
}

void MainWindowHistory::TellWhatHappenedWhileClosed()
{
    // Replaces history_ with the whole file; records added after this come in through
    // RecordRunEnd.
    history_ = log::RunHistory(log::RunHistoryFileBeside(state_.logfilename)).Records();
    historyread_ = true;
    // Every row, whatever comes or moves later, shows the last run of its group.
    groups_.SetToolTips([this](const QString &title) { return log::LastRunText(history_, title); });

    // A window opened for a command-line run is there for that run: the user is told another time.
    if (state_.unattendedrun || state_.logfilename.isEmpty())
        return;
    const QString visitsFile = log::WindowVisitsFileBeside(state_.logfilename);
    log::WindowVisits visits = log::ReadWindowVisits(visitsFile);
    QStringList checked;
    // Only checked rows that are not the registry entry count as groups whose runs the notice
    // looks at.
    for (int row = 0; row < groups_.rowCount(); ++row) {
        if (groups_.IsChecked(row) && !state_.IsRegistryEntry(row))
            checked.append(groups_.Title(row));
    }
    // The same moment serves both as the time the check is made against and as the new visit time,
    // so the two agree.
    const QDateTime now = CurrentDateTime();
    const log::WhileClosedNotice notice = log::FindWhileClosed(history_, visits, checked, now);
    // Said once: from now on the window counts as open.
    visits.lastopen = now;
    log::WriteWindowVisits(visitsFile, visits);
    // From here KeepWindowVisit will stamp the end of this visit; the early returns above leave
    // the visits file untouched.
    visitkept_ = true;
    if (notice.IsEmpty())
        return;

    whileclosednotice =
        new QMessageBox(QMessageBox::Warning, ApplicationTitle(),
                        QStringLiteral("Some backups need your attention."), QMessageBox::NoButton, window_);
    whileclosednotice->setInformativeText(log::WhileClosedText(notice));
    // Wide enough that a failed file's path and reason mostly stay on one line.
    constexpr int kNoticeTextWidth = 560;
    // The informative text is found by its Qt object name; if no such child exists, the box keeps
    // its own width.
    if (auto *text = whileclosednotice->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        text->setMinimumWidth(kNoticeTextWidth);
    // The box deletes itself on close; the destroyed connection below then sets whileclosednotice
    // back to null.
    whileclosednotice->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *viewLog = whileclosednotice->addButton(QStringLiteral("&View log"), QMessageBox::ActionRole);
    QPushButton *ok = whileclosednotice->addButton(QStringLiteral("&Ok"), QMessageBox::AcceptRole);
    whileclosednotice->setDefaultButton(ok);
    whileclosednotice->setEscapeButton(ok);
    // The log file name is read from state_ at the click, not when the box is made.
    connect(viewLog, &QPushButton::clicked, this, [this] { log::viewlog(state_.logfilename); });
    connect(whileclosednotice, &QObject::destroyed, this, [this] { whileclosednotice = nullptr; });
    // Beside the window, not in its way: the window works while the notice is open.
    whileclosednotice->setModal(false);
    whileclosednotice->show();
}

void MainWindowHistory::KeepWindowVisit()
{
    // Re-reads the file so that only lastopen changes and the other stored fields stay as they
    // are.
    if (!visitkept_)
        return;
    const QString visitsFile = log::WindowVisitsFileBeside(state_.logfilename);
    log::WindowVisits visits = log::ReadWindowVisits(visitsFile);
    visits.lastopen = CurrentDateTime();
    log::WriteWindowVisits(visitsFile, visits);
}

} // namespace tessel::app
