/*
 * Drives backup runs over the program state and the two window ports. Each run and preview entry
 * point beeps and returns while run_.backingup is set; otherwise, except for a lone registry
 * backup, beforebackingup resets the counters, marks the run, sets the priority and shows Pause,
 * then RunItem takes each item's destination lock and hands the item to the folder engine.
 * afterbackingup flushes the written file systems, clears the run state and labels, builds and
 * logs the summary and tells the run-end observer, then prints to standard output and error for an
 * unattended run or opens the results, report and requested previews. Previews walk with writes
 * off and reset the counters afterwards.
 */
#include "engine/runs_backup_runs.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/program_folders.h"
#include "common/system_error.h"
#include "engine/external_program_items.h"
#include "engine/runs_destination_lock.h"
#include "engine/stamped_copy_removal.h"
#include "log/backup_log.h"
#include "log/developer_log.h"
#include "log/log_text.h"
#include "platform/process_priority.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <system_error>
#include <utility>

namespace tessel::engine {
namespace {

// The captions double as state: quitbuttonClick compares the Quit button's text with kStopCaption
// and pausebuttonClick with kPauseCaption, so these must equal what the windows show.
const QString kQuitCaption = QStringLiteral("&Quit");
const QString kStopCaption = QStringLiteral("&Stop");
const QString kPauseCaption = QStringLiteral("&Pause");
const QString kResumeCaption = QStringLiteral("&Resume");
// How often a run waiting for another run's destination looks again.
constexpr unsigned long kDestinationWaitMilliseconds = 100;

} // namespace

void WriteSummaryToStandardOutput(const QString &summary)
{
    // The log keeps the summary's carriage returns inside one line; a terminal would write the next
    // part over the first, so standard output gets one line per part.
    QString text = summary;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One newline ends the whole summary, and the flush makes the line appear as soon as the run
    // ends.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteReportToStandardError(const QStringList &lines)
{
    // An empty list still writes a single newline.
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

BackupRuns::BackupRuns(ProgramState &state, RunState &run, RunView &view, RunWindows &windows,
                       log::BackupLog &log)
    : state_(state)
    , run_(run)
    , view_(view)
    , windows_(windows)
    , log_(log)
    , engine_(run.counters, view, log)
    , summaryoutput_(WriteSummaryToStandardOutput)
    , reportoutput_(WriteReportToStandardError)
{
    // given is false when the variable is unset or not a number; that, zero or a negative value
    // gives kDefaultWorkers (8), and 100 is capped to kMostWorkers (64).
    bool given = false;
    const int workers = qEnvironmentVariableIntValue(kWorkersVariable, &given);
    engine_.SetWorkers(given && workers > 0 ? qMin(workers, kMostWorkers) : kDefaultWorkers);
}

void BackupRuns::backupbuttonClick(const std::vector<bool> &checked)
{
    if (run_.backingup) {
        view_.busybeep();
        return;
    }
    // Rows beyond either bound are ignored: 5 check boxes with groupcount 3 look at rows 0 to 2
    // only.
    const int rows = std::min(static_cast<int>(checked.size()), state_.groupcount);
    bool anychecked = false;
    for (int i = 0; i < rows; ++i)
        anychecked = anychecked || checked[i];
    if (!anychecked) {
        ShowInformation(QStringLiteral("You need to mark at least one group with a check mark."));
        return;
    }

    // Only after the checks: a refused click leaves the last run's counters and state untouched.
    beforebackingup();
    view_.SetQuitCaption(kStopCaption);
    for (int index = 0; index < rows; ++index) {
        if (!checked[index])
            continue;
        // Row 0 may hold the registry entry, backed up by ERUNT instead of the engine; its result
        // is left in registryunavailable_.
        if (index == 0 && state_.IsRegistryEntry(0)) {
            RunRegistryBackup();
            continue;
        }
        tbackupgroup &group = state_.groups[index];
        // A stop ends this group's items at its first enabled one, yet every checked group is still logged.
        RunGroupItems(group, false, false);
        log_.logBackedUpGroup(group.empty() ? QString() : group.front().title);
    }
    // An empty name: the summary is for all selected groups.
    afterbackingup(backuptype::backupselected, QString());
}

void BackupRuns::Runthisbackupgroupnow1Click(int selectedindex, int tag)
{
    // Tag 2 forces propagation, tag 3 forces timestamped copies; any other tag runs the items as
    // set.
    backuponegroup(selectedindex, tag == 2, tag == 3);
}

void BackupRuns::backuponegroup(int index, bool forcepropagate, bool forcetimestamp)
{
    // Cleared first, so even an out-of-range index leaves it false.
    registryunavailable_ = false;
    if (index < 0 || index >= state_.groupcount)
        return;
    if (run_.backingup) {
        view_.busybeep();
        return;
    }
    tbackupgroup &group = state_.groups[index];
    const QString title = group.empty() ? QString() : group.front().title;

    if (index == 0 && state_.IsRegistryEntry(0)) {
        // The registry backup counts nothing: start from zero so its summary does not repeat the counts of
        // the run before it. Runs asked for while ERUNT works only beep.
        run_.counters.ResetForRun();
        run_.counters.latestonly = false;
        run_.backingup = true;
        runstarted_ = CurrentDateTime();
        // Without ERUNT the run is undone and afterbackingup is skipped: no summary, log line,
        // results or report.
        if (!RunRegistryBackup()) {
            run_.backingup = false;
            return;
        }
        // Read and cleared by afterbackingup, which builds the registry run's results from it.
        registryrun_ = true;
    } else {
        view_.SetQuitCaption(kStopCaption);
        beforebackingup();
        RunGroupItems(group, forcepropagate, forcetimestamp);
    }
    afterbackingup(backuptype::backupgroup, title);
}

void BackupRuns::backuponeitem(titemrecord &item, RunWindowOwner caller, bool forcepropagate,
                               bool forcetimestamp)
{
    if (run_.backingup) {
        view_.busybeep();
        return;
    }
    beforebackingup();
    view_.SetQuitCaption(kStopCaption);
    view_.SetLabelText(RunLabel::itemlabel, QStringLiteral("Item: ") + item.title);
    const QString title = item.title;
    RunItem(item, forcepropagate, forcetimestamp);
    afterbackingup(backuptype::backupitem, title);
    // Hidden only after afterbackingup returns, that is after the modal results and report windows
    // close.
    if (caller == RunWindowOwner::groupeditor)
        windows_.HideEditorStopButton();
}

void BackupRuns::RunGroupItems(tbackupgroup &group, bool forcepropagate, bool forcetimestamp)
{
    const QString grouptitle = group.empty() ? QString() : group.front().title;
    // Position 0 is the record whose title is the group's title, so items start at 1.
    for (size_t position = 1; position < group.size(); ++position) {
        titemrecord &item = group[position];
        if (!item.itemenabled)
            continue;
        // Checked before each enabled item: Stop during one item lets it wind down and starts no
        // further one.
        if (run_.counters.stoprequested) {
            view_.SetQuitCaption(kQuitCaption);
            return;
        }
        view_.SetLabelText(RunLabel::itemlabel,
                           QStringLiteral("Item: ") + grouptitle + QStringLiteral(" - ") + item.title);
        RunItem(item, forcepropagate, forcetimestamp);
    }
}

void BackupRuns::SetUpEngineFor(const titemrecord &item, bool preview)
{
    engine_.SetLinkUnchangedCopies(state_.linkunchangedcopies);
    DeletionPhase::GuardQuestion question;
    if (!preview) {
        // item is captured by value, so the question keeps its own copy of the record; a preview
        // passes an empty question.
        question = [this, item](quint64 toTrash, quint64 inBackup) {
            return AnswerDeletionGuard(item, toTrash, inBackup);
        };
    }
    engine_.SetDeletionGuard(state_.deletionguardpercent, std::move(question));
}

void BackupRuns::RunItem(titemrecord &item, bool forcepropagate, bool forcetimestamp)
{
    if (item.executefile) {
        startprogramitem(item, log_);
    } else {
        // An unheld lock returns before the propagate-once handling below, so that setting stays
        // for the next run.
        const DestinationLock destination = TakeDestination(item.dest);
        if (!destination.Held())
            return;
        // Synchronizing forces propagateonce; otherwise the item's own setting.
        const quint8 propagate = forcepropagate ? quint8(propagateonce) : quint8(item.propagatedeletions);
        const truncounters &counters = run_.counters;
        // Failures before the walk, so only this item's decide completeness: 2 before and 2 after
        // means complete.
        const quint64 failedBefore = counters.filesfailed + counters.foldersfailed;
        SetUpEngineFor(item, false);
        engine_.process(item.source, item.dest, item.btype, item.recurse, propagate,
                        item.keeppreviousversions || forcetimestamp, forcetimestamp);
        // A mirror cut short has not had its one run: it runs again next time.
        if (run_.counters.stoprequested)
            return;
        // Old copies go only after a run of the item that is complete: a copy that failed half-way must
        // not cost an older one that has the file.
        const bool complete =
            !counters.stoprequested && counters.filesfailed + counters.foldersfailed == failedBefore;
        // Only when the engine reports a stamped root for this walk are older copies thinned by
        // keepatmost and thinoutcopies.
        if (complete && !engine_.stampedrootmade().isEmpty())
            RemoveOldStampedCopies(engine_.stampedrootmade(),
                                   RetentionRule{item.keepatmost, item.thinoutcopies}, CurrentDateTime(),
                                   log_, run_.counters, engine_.writtenfilesystems());
    }
    // Reached by program items and finished copy walks; the once setting is used up and
    // settingschanged_ tells the owner.
    if (item.propagatedeletions == propagateonce) {
        item.propagatedeletions = nopropagate;
        if (settingschanged_)
            settingschanged_();
    }
}

DestinationLock BackupRuns::TakeDestination(const QString &destination)
{
    // A free destination returns at once, with no label change.
    DestinationLock lock = DestinationLock::TryTake(destination);
    if (lock.Held())
        return lock;
    truncounters &counters = run_.counters;
    if (state_.unattendedrun) {
        // Nobody is there to see a wait, and a timed run must not hang behind a window's run: the item
        // fails now, and the next timed run tries again.
        ++counters.foldersfailed;
        counters.failedentries.append(QStringLiteral("Folder: ") + destination +
                                      QStringLiteral("    - [another run is backing up into this folder]"));
        return lock;
    }
    view_.showcopying(QStringLiteral("Waiting"));
    view_.SetLabelText(RunLabel::filelabel,
                       QStringLiteral("for another run into ") + destination + QStringLiteral(" to finish"),
                       destination);
    // Polls every 100 ms while serving the window, so Stop can end the wait; a stopped wait
    // returns an unheld lock.
    while (!lock.Held() && !counters.stoprequested) {
        view_.ProcessPendingMessages();
        QThread::msleep(kDestinationWaitMilliseconds);
        lock = DestinationLock::TryTake(destination);
    }
    // Cleared whether the lock was taken or the wait was stopped.
    view_.SetLabelText(RunLabel::filelabel, QString(), QString());
    return lock;
}

DeletionGuardAnswer BackupRuns::AnswerDeletionGuard(const titemrecord &item, quint64 toTrash,
                                                    quint64 inBackup)
{
    truncounters &counters = run_.counters;
    // Unattended, Keep is returned and the failure goes to both the report list and the log.
    if (state_.unattendedrun) {
        // Nobody to ask: the item fails, and the run's report on standard error says why.
        const QString failure = DeletionGuardFailure(item.title, toTrash, inBackup);
        ++counters.foldersfailed;
        counters.failedentries.append(failure);
        log_.writelog(failure);
        return DeletionGuardAnswer::Keep;
    }
    const DeletionGuardAnswer answer = windows_.AskDeletionGuard(item.title, toTrash, inBackup);
    // Any answer but Delete is logged as kept; Preview also queues a copy of the item, which
    // afterbackingup hands to the preview observer after the windows close.
    if (answer != DeletionGuardAnswer::Delete)
        log_.writelog(DeletionGuardKeptLine(item.title, toTrash, inBackup));
    if (answer == DeletionGuardAnswer::Preview)
        previewsrequested_.push_back(item);
    return answer;
}

bool BackupRuns::StartPreview()
{
    if (run_.backingup) {
        view_.busybeep();
        return false;
    }
    // Reset as for a run, with latestonly forced off so the preview plans the full walk.
    run_.counters.ResetForRun();
    run_.counters.latestonly = false;
    run_.backingup = true;
    managepriority();
    view_.SetQuitCaption(kStopCaption);
    windows_.SetPauseButtonsVisible(true);
    return true;
}

void BackupRuns::PreviewOneItem(const titemrecord &item, PlannedActions &plan)
{
    plan.StartItem(item.title);
    if (item.executefile)
        return;
    SetUpEngineFor(item, true);
    // The plan is attached only for this walk and detached right after it.
    engine_.SetPlan(&plan, false);
    engine_.process(item.source, item.dest, item.btype, item.recurse, quint8(item.propagatedeletions),
                    item.keeppreviousversions, false);
    engine_.SetPlan(nullptr, true);
}

void BackupRuns::EndPreview(PlannedActions &plan)
{
    // A preview is no run: nothing of it is counted, logged or kept for the next summary.
    plan.stopped = run_.counters.stoprequested;
    run_.counters.ResetForRun();
    windows_.SetPauseButtonsVisible(false);
    run_.backingup = false;
    ClearRunLabels();
    view_.SetQuitCaption(kQuitCaption);
    // Priority returns to High whatever the Priority menu says, as at an interactive run's end.
    platform::SetProcessPriority(platform::ProcessPriority::High);
}

std::optional<PlannedActions> BackupRuns::PreviewGroup(int index)
{
    // StartPreview comes last, so it marks a preview only when the index is valid and not the
    // registry entry.
    if (index < 0 || index >= state_.groupcount || state_.IsRegistryEntry(index) || !StartPreview())
        return std::nullopt;
    const tbackupgroup &group = state_.groups[size_t(index)];
    const QString grouptitle = group.empty() ? QString() : group.front().title;
    PlannedActions plan;
    // A stop ends the loop, yet the partial plan is still returned with stopped set.
    for (size_t position = 1; position < group.size() && !run_.counters.stoprequested; ++position) {
        if (!group[position].itemenabled)
            continue;
        view_.SetLabelText(RunLabel::itemlabel, QStringLiteral("Item: ") + grouptitle +
                                                    QStringLiteral(" - ") + group[position].title);
        PreviewOneItem(group[position], plan);
    }
    EndPreview(plan);
    return plan;
}

std::optional<PlannedActions> BackupRuns::PreviewItem(const titemrecord &item)
{
    if (!StartPreview())
        return std::nullopt;
    view_.SetLabelText(RunLabel::itemlabel, QStringLiteral("Item: ") + item.title);
    PlannedActions plan;
    PreviewOneItem(item, plan);
    EndPreview(plan);
    return plan;
}

bool BackupRuns::RunRegistryBackup()
{
    registryunavailable_ = false;
    // The entry's first record carries ERUNT's destination and source; the flag is both the note
    // and the result.
    const titemrecord &entry = state_.groups[0].front();
    if (!backupregistry(entry.dest, entry.source, state_.eruntlocation))
        registryunavailable_ = true;
    return !registryunavailable_;
}

void BackupRuns::beforebackingup()
{
    truncounters &counters = run_.counters;
    counters.ResetForRun();
    // Latest-only needs a developer machine: Shift held or a request elsewhere gives a full run.
    counters.latestonly = (windows_.shiftpressed() || state_.latestonlyrequested) && IsDeveloperMachine();
    log_.clearShownNames();
    run_.backingup = true;
    runstarted_ = CurrentDateTime();
    managepriority();
    windows_.SetPauseButtonsVisible(true);
}

void BackupRuns::FlushWrittenFileSystems()
{
    // "Completed" must mean on the disk, also for a drive pulled right after the run. A flush that fails
    // (EIO) may have lost copies counted as done: the user hears of it as a failed folder.
    platform::WrittenFileSystems &written = engine_.writtenfilesystems();
    // Nothing written: no flush and no "Writing to disk" label.
    if (written.folders().empty())
        return;
    view_.showcopying(QStringLiteral("Writing to disk"));
    view_.SetLabelText(RunLabel::filelabel, QString(), QString());
    // A slow drive can take minutes to take in what it was given: the window stays alive meanwhile, and
    // backingup is still set, so nothing else can start.
    const auto flushAll = [&written] { return written.FlushAndClose(); };
    std::future<std::vector<platform::WrittenFileSystems::Failure>> flush;
    // std::async throws system_error when no thread can be started.
    try {
        flush = std::async(std::launch::async, flushAll);
    } catch (const std::system_error &) {
        flush = std::async(std::launch::deferred, flushAll); // no thread to be had: flush here
    }
    // With a deferred future wait_for returns deferred at once, the loop ends, and get() runs the
    // flush on this thread without serving the window.
    while (flush.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
        view_.ProcessPendingMessages();
    truncounters &counters = run_.counters;
    // Each failure becomes one failed folder, so it counts toward the report.
    for (const auto &failure : flush.get()) {
        ++counters.foldersfailed;
        counters.failedentries.append(QStringLiteral("Folder: ") + failure.folder +
                                      QStringLiteral("    - [not written to the disk: ") +
                                      SystemErrorText(failure.error) + QLatin1Char(']'));
    }
}

void BackupRuns::afterbackingup(backuptype kind, const QString &name)
{
    // Flushed first, while backingup still refuses new runs, so flush failures reach the summary
    // and the report.
    FlushWrittenFileSystems();
    // Read and cleared in one step, so the next run starts with the flag false.
    const bool registryrun = std::exchange(registryrun_, false);
    windows_.SetPauseButtonsVisible(false);
    run_.backingup = false;
    ClearRunLabels();

    truncounters &counters = run_.counters;
    // The summary gets the name through VisibleText; the run-end observer gets it as given.
    const QString summary = BuildSummaryLine(kind, log::VisibleText(name), counters);
    log_.logRunSummary(summary);
    log::LogRunSummaryForDeveloper(summary);
    // The observer sees the counters before stoprequested is cleared and before any window opens.
    if (runendobserver_)
        runendobserver_(RunEnd{kind, name, runstarted_, CurrentDateTime(), counters});

    // Returns early: the Quit caption, stoprequested, priority and latestonlyrequested stay as
    // they are.
    if (state_.unattendedrun) {
        if (summaryoutput_)
            summaryoutput_(summary);
        // No report window opens after a command-line run: what failed, and why, goes to standard error
        // so that a scheduled run's log shows it.
        if (reportoutput_ && (counters.filesfailed > 0 || counters.foldersfailed > 0))
            reportoutput_(BuildReportLinesForTerminal(counters.failedentries));
        return;
    }

    view_.SetQuitCaption(kQuitCaption);
    counters.stoprequested = false;
    platform::SetProcessPriority(platform::ProcessPriority::High);
    // The low-space notice comes before the results window.
    if (counters.lowdiskrun)
        view_.ShowLowDiskSpaceNotice();
    windows_.ShowResults(BuildResultsWindowText(kind, name, counters, registryrun));
    state_.latestonlyrequested = false;
    if (counters.filesfailed > 0 || counters.foldersfailed > 0)
        windows_.ShowReport(BuildReportLines(counters.failedentries));
    // The queue is emptied even when no observer is set.
    for (const titemrecord &item : std::exchange(previewsrequested_, {}))
        if (previewrequestobserver_)
            previewrequestobserver_(item);
}

void BackupRuns::ClearRunLabels()
{
    view_.SetCopyingLabelVisible(false);
    view_.SetLabelText(RunLabel::filelabel, QString(), QString());
    view_.SetLabelText(RunLabel::numfileslabel, QString());
    view_.SetLabelText(RunLabel::itemlabel, QString());
    view_.SetProgress(0);
}

void BackupRuns::pausebuttonClick(RunWindowOwner owner)
{
    // Pause: caption to Resume, workers held while the modal pause window is open, then released;
    // any other caption just puts Pause back.
    if (windows_.PauseCaption(owner) == kPauseCaption) {
        windows_.SetPauseCaption(owner, kResumeCaption);
        engine_.HoldWorkers(true);
        view_.ProcessPendingMessages();
        windows_.ShowPauseMessage();
        engine_.HoldWorkers(false);
    }
    windows_.SetPauseCaption(owner, kPauseCaption);
}

bool BackupRuns::quitbuttonClick(const QString &caption)
{
    // "&Stop" means a run is on: it is asked to stop and the program stays open.
    if (caption == kStopCaption) {
        run_.counters.stoprequested = true;
        return false;
    }
    return true;
}

void BackupRuns::stopbuttonClick()
{
    run_.counters.stoprequested = true;
}

void BackupRuns::High1Click()
{
    state_.lowpriority = false;
}

void BackupRuns::Low1Click()
{
    state_.lowpriority = true;
}

void BackupRuns::managepriority()
{
    // A priority that cannot be set leaves the run at the one it has; the run itself is unaffected.
    const auto priority =
        state_.lowpriority ? platform::ProcessPriority::Low : platform::ProcessPriority::High;
    platform::SetProcessPriority(priority);
    // The worker threads get the same priority as the process.
    engine_.SetWorkerPriority(priority);
}

} // namespace tessel::engine
