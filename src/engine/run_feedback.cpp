/*
 * Sits between the folder engine and the run view, sending a label, caption or progress value only
 * when it differs from what the view was last given, and running pending window messages at most
 * once per interval. It counts file failures, lists failure texts in the shared run counters and
 * logs file failures. StartItem comes before each item's work: it rebuilds the case-folded set of
 * listed folder failures from the counters and forgets the cached label and progress state, so the
 * next showcopying, ClearFileLabel and SetProgress reach the view.
 */
#include "engine/run_feedback.h"

#include "log/backup_log.h"

namespace tessel::engine {

RunFeedback::RunFeedback(truncounters &counters, RunView &view, log::BackupLog &log)
    : counters_(counters)
    , view_(view)
    , log_(log)
{
    // Started here, so the first LetMessagesRun waits a full interval from construction.
    sinceMessages_.start();
}

void RunFeedback::StartItem()
{
    // The run may have started afresh since the last item: remember only what this run has listed.
    failedFolderTexts_.clear();
    // Rebuilt from the list itself, so the set matches it even after ResetForRun emptied it;
    // "Folder: D:\Data" and "folder: d:\data" fold to one key.
    for (const QString &entry : std::as_const(counters_.failedentries))
        if (entry.startsWith(QLatin1String("Folder: ")))
            failedFolderTexts_.insert(entry.toCaseFolded());
    copyingShown_ = false;
    fileLabelEmpty_ = false;
    progress_ = -1;
}

void RunFeedback::checkstop(bool &stopped)
{
    if (!counters_.stoprequested)
        return;
    view_.SetQuitCaption(QStringLiteral("&Quit"));
    stopped = true;
}

void RunFeedback::LetMessagesRun()
{
    // Serving the window for every file would cost more than copying small files; by time, it stays
    // responsive whatever the files are like.
    if (sinceMessages_.elapsed() < messageInterval_.count())
        return;
    LetMessagesRunNow();
}

void RunFeedback::LetMessagesRunNow()
{
    view_.ProcessPendingMessages();
    sinceMessages_.restart();
}

void RunFeedback::showcopying(const QString &text)
{
    // copyingText_ is shared with ShowCopyingText, so a text set there is not sent again here.
    if (copyingShown_ && copyingText_ == text)
        return;
    view_.showcopying(text);
    copyingText_ = text;
    copyingShown_ = true;
}

void RunFeedback::ShowCopyingText(const QString &text)
{
    view_.SetLabelText(RunLabel::copyinglabel, text);
    view_.SetCopyingLabelVisible(true);
    copyingText_ = text;
    copyingShown_ = true;
}

void RunFeedback::ShowFileLabel(const QString &path)
{
    view_.ShowFilePath(path);
    fileLabelEmpty_ = false;
}

void RunFeedback::SetFileLabelText(const QString &text)
{
    view_.SetLabelText(RunLabel::filelabel, text);
    fileLabelEmpty_ = false;
}

void RunFeedback::ClearFileLabel()
{
    // Only ClearFileLabel sets the flag; ShowFileLabel and SetFileLabelText reset it so the next
    // clear is sent.
    if (fileLabelEmpty_)
        return;
    view_.SetLabelText(RunLabel::filelabel, QString(), QString());
    fileLabelEmpty_ = true;
}

void RunFeedback::SetProgress(int percent)
{
    // progress_ starts at -1, so 0 is sent after StartItem.
    if (percent == progress_)
        return;
    view_.SetProgress(percent);
    progress_ = percent;
}

void RunFeedback::AddFailedFolder(const QString &text)
{
    const QString key = text.toCaseFolded();
    if (failedFolderTexts_.contains(key))
        return;
    failedFolderTexts_.insert(key);
    counters_.failedentries.append(text);
}

void RunFeedback::CountFailedFile(const QString &source, const QString &errorText)
{
    ++counters_.filesfailed;
    // Source "D:\a.txt" with reason "Access denied" gives "File: D:\a.txt\r    - [Access denied]".
    counters_.failedentries.append(QStringLiteral("File: ") + source + QLatin1Char('\r') +
                                   QStringLiteral("    - [") + errorText + QLatin1Char(']'));
    log_.logFailedToCopy(source, errorText);
}

} // namespace tessel::engine
