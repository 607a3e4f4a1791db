#pragma once

#include "config/program_state.h"
#include "engine/folder_engine.h"
#include "engine/run_counters.h"
#include "engine/run_view.h"
#include "engine/run_windows.h"
#include "engine/runs_destination_lock.h"
#include "engine/runs_summary.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessel::log {
class BackupLog;
}

// Backup runs from start to end: the Backup button over all checked groups, one group, one item; the
// run start and end with the summary, the results and the report; Pause, Stop and the priority. The
// main window owns one BackupRuns and forwards its buttons and menu entries to it; the functions carry
// the names of those handlers. Everything here is plain code over the program state, the run state and
// the two ports, so it runs the same with real windows, with recorders in tests and unattended.
namespace tessel::engine {

// The environment variable that sets how many worker threads read ahead of a run's walk (1: the walk
// alone). The default is from the bench: 4 to 16 do alike on a re-run, 8 and more on a first backup.
inline constexpr char kWorkersVariable[] = "TESSEL_WORKERS";
inline constexpr int kDefaultWorkers = 8;
inline constexpr int kMostWorkers = 64;

// Writes a summary line to standard output, one line per part: what an unattended run prints.
void WriteSummaryToStandardOutput(const QString &summary);
// Lines on standard error, one a line: an unattended run's list of failures
// (BuildReportLinesForTerminal).
void WriteReportToStandardError(const QStringList &lines);

// A run that has just ended, as its summary was logged: for the run history.
struct RunEnd
{
    backuptype kind;
    QString name; // empty, the group's or the item's title
    QDateTime started;
    QDateTime ended;
    const truncounters &counters;
};

class BackupRuns
{
public:
    BackupRuns(ProgramState &state, RunState &run, RunView &view, RunWindows &windows, log::BackupLog &log);

    // The Backup button: every checked group in list order (checked[i] is row i's check box).
    void backupbuttonClick(const std::vector<bool> &checked);
    // The group menu's three "Run this backup group now" entries: tag 1 as set, 2 with synchronizing
    // (deletions propagated for every item), 3 with timestamp and plain copy.
    void Runthisbackupgroupnow1Click(int selectedindex, int tag);
    // One group; a negative index (nothing selected) does nothing.
    void backuponegroup(int index, bool forcepropagate, bool forcetimestamp);
    // One item, from the group editor or the command line; item is the record in the list it came from,
    // where a "propagate once" setting is used up.
    void backuponeitem(titemrecord &item, RunWindowOwner caller, bool forcepropagate, bool forcetimestamp);

    // The previews: the walk of one group's enabled copy items, or of one item, with writes off. They
    // show progress and stop like a run; nothing while a run goes on (a beep) or for the registry entry.
    std::optional<PlannedActions> PreviewGroup(int index);
    std::optional<PlannedActions> PreviewItem(const titemrecord &item);

    void beforebackingup();
    void afterbackingup(backuptype kind, const QString &name);

    void pausebuttonClick(RunWindowOwner owner);
    // The main window's Quit button with its current caption: during a run ("&Stop") it asks the run to
    // stop and returns false; otherwise it returns true: the program is to end.
    bool quitbuttonClick(const QString &caption);
    // The group editor's Stop button.
    void stopbuttonClick();

    void High1Click();
    void Low1Click();
    // Applies the Priority menu's choice to the process.
    void managepriority();

    // The last registry backup found no ERUNT.EXE.
    bool registryunavailable() const { return registryunavailable_; }

    FolderEngine &folderengine() { return engine_; }

    // Where an unattended run's summary lines go besides the backup log (standard output unless replaced).
    void SetSummaryOutput(std::function<void(const QString &)> output) { summaryoutput_ = std::move(output); }
    void SetReportOutput(std::function<void(const QStringList &)> output)
    {
        reportoutput_ = std::move(output);
    }
    // Called when a run changes the settings: an item's "only once" used up.
    void SetSettingsChanged(std::function<void()> changed) { settingschanged_ = std::move(changed); }
    // Told after a run's end of each item whose preview the user asked for at the deletion guard.
    void SetPreviewRequestObserver(std::function<void(const titemrecord &)> observer)
    {
        previewrequestobserver_ = std::move(observer);
    }
    // Told at every run end, before any window opens.
    void SetRunEndObserver(std::function<void(const RunEnd &)> observer)
    {
        runendobserver_ = std::move(observer);
    }

private:
    // Runs the enabled items of one group until a stop is seen; false when the stop ended the loop.
    void RunGroupItems(tbackupgroup &group, bool forcepropagate, bool forcetimestamp);
    // syncfs on every file system the run wrote to; failures become failed folders.
    void FlushWrittenFileSystems();
    void RunItem(titemrecord &item, bool forcepropagate, bool forcetimestamp);
    // The destination's lock (runs_destination_lock.h). While another run holds it, an interactive run
    // waits, showing that it waits, until it is free or the user stops; an unattended run counts the item
    // as a failed folder at once. Not held: the item does not run.
    DestinationLock TakeDestination(const QString &destination);
    // The registry entry's backup into its destination; false when no ERUNT.EXE was found.
    bool RunRegistryBackup();
    // What a mirror whose deletions the guard holds does: unattended, a failure; else the user's answer.
    DeletionGuardAnswer AnswerDeletionGuard(const titemrecord &item, quint64 toTrash, quint64 inBackup);
    // The engine's settings from the options, before an item's walk.
    void SetUpEngineFor(const titemrecord &item, bool preview);
    bool StartPreview();
    void EndPreview(PlannedActions &plan);
    void PreviewOneItem(const titemrecord &item, PlannedActions &plan);
    // Resets the run's labels, progress and buttons once it has ended.
    void ClearRunLabels();

    ProgramState &state_;
    RunState &run_;
    RunView &view_;
    RunWindows &windows_;
    log::BackupLog &log_;
    FolderEngine engine_;
    bool registryunavailable_ = false;
    bool registryrun_ = false; // the run now ending is the registry entry's group run
    std::function<void(const QString &)> summaryoutput_;
    std::function<void(const QStringList &)> reportoutput_;
    std::function<void()> settingschanged_;
    std::function<void(const RunEnd &)> runendobserver_;
    std::function<void(const titemrecord &)> previewrequestobserver_;
    std::vector<titemrecord> previewsrequested_;
    QDateTime runstarted_;
};

} // namespace tessel::engine
