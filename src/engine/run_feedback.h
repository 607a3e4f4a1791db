#pragma once

#include "engine/run_counters.h"
#include "engine/run_view.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>

#include <chrono>

namespace tessel::log {
class BackupLog;
}

// What the parts of the folder engine share while they work: the run counters they count into, the
// backup log, and the run view with what its labels show now (so that unchanged texts are not sent again
// for every file) and when pending window messages last ran.
namespace tessel::engine {

inline constexpr int kFilesLabelEvery = 33;
inline constexpr quint64 kDisplayThreshold = 51200; // larger files are named in the window while copied

class RunFeedback
{
public:
    RunFeedback(truncounters &counters, RunView &view, log::BackupLog &log);

    truncounters &counters() { return counters_; }
    RunView &view() { return view_; }
    log::BackupLog &log() { return log_; }

    // Forgets what the labels show and which folders failed: a new item begins.
    void StartItem();

    // If Stop was pressed: the Quit caption, and stopped set for the folder being worked on.
    void checkstop(bool &stopped);
    // Pending window messages run at most every interval; Now runs them at once.
    void LetMessagesRun();
    void LetMessagesRunNow();
    void SetMessageInterval(std::chrono::milliseconds interval) { messageInterval_ = interval; }

    void showcopying(const QString &text);
    // The copying label as copythefile sets it for a large file, shown.
    void ShowCopyingText(const QString &text);
    void ShowFileLabel(const QString &path);
    void SetFileLabelText(const QString &text);
    void ClearFileLabel();
    void SetProgress(int percent);

    // Adds a "Folder: " failure text unless it is listed already (compared without regard to case).
    void AddFailedFolder(const QString &text);
    // A file that could not be copied: counted, listed with the reason and, verbosely, logged.
    void CountFailedFile(const QString &source, const QString &errorText);

private:
    truncounters &counters_;
    RunView &view_;
    log::BackupLog &log_;

    std::chrono::milliseconds messageInterval_{25};
    QElapsedTimer sinceMessages_;
    QString copyingText_;
    bool copyingShown_ = false;
    bool fileLabelEmpty_ = false;
    int progress_ = -1;
    QSet<QString> failedFolderTexts_; // case-folded "Folder: " entries already listed
};

} // namespace tessel::engine
