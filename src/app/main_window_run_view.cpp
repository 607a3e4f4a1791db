/*
 * MainWindowRunView writes a run's label texts, file path and progress to the main window's
 * controls. While runstate_.backingup is set, each value is only stored in its pending slot, and
 * ProcessPendingMessages shows the newest stored values before letting Qt handle events.
 * ShowPendingLabels shows the stored labels first, then the stored file path, shortened to fit the
 * label. Outside a run, each call first shows anything still pending, so that an older value never
 * overwrites the one being set.
 */
#include "app/main_window_run_view.h"

#include "common/messages.h"
#include "common/text_format.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tessel::app {

MainWindowRunView::MainWindowRunView(const Controls &controls, const engine::RunState &runstate)
    : controls_(controls)
    , runstate_(runstate)
{}

void MainWindowRunView::SetLabelText(engine::RunLabel label, const QString &text, const QString &hint)
{
    if (runstate_.backingup) {
        pendinglabels_[size_t(label)] = {text, hint, true};
        // A file label text set after a pending path wins: the path is dropped so the flush does
        // not overwrite this text.
        if (label == engine::RunLabel::filelabel)
            filepathpending_ = false;
        return;
    }
    ShowPendingLabels();
    ShowLabel(label, text, hint);
}

void MainWindowRunView::ShowFilePath(const QString &path)
{
    if (runstate_.backingup) {
        pendingfilepath_ = path;
        filepathpending_ = true;
        // The reverse case: a path set after a pending file label text replaces that text, so
        // whichever came last is shown.
        pendinglabels_[size_t(engine::RunLabel::filelabel)].pending = false;
        return;
    }
    ShowPendingLabels();
    RunView::ShowFilePath(path);
}

void MainWindowRunView::ShowPendingLabels()
{
    // Every slot is cleared after the pass, so a stored value is shown at most once.
    for (size_t label = 0; label < pendinglabels_.size(); ++label) {
        PendingLabel &pending = pendinglabels_[label];
        if (pending.pending)
            ShowLabel(engine::RunLabel(label), pending.text, pending.hint);
        pending = {};
    }
    if (filepathpending_) {
        filepathpending_ = false;
        // The path is measured against the label's font and width only here, once per flush,
        // rather than for every file of the run.
        const QString shown = ShortenPath(
            pendingfilepath_, [this](const QString &text) { return FileLabelTextWidth(text); },
            FileLabelWidth());
        ShowLabel(engine::RunLabel::filelabel, shown, pendingfilepath_);
    }
}

void MainWindowRunView::ShowLabel(engine::RunLabel label, const QString &text, const QString &hint)
{
    QLabel *target = nullptr;
    switch (label) {
    case engine::RunLabel::itemlabel:
        target = controls_.itemlabel;
        break;
    case engine::RunLabel::copyinglabel:
        target = controls_.copyinglabel;
        break;
    case engine::RunLabel::filelabel:
        target = controls_.filelabel;
        controls_.filelabel->setToolTip(hint);
        break;
    case engine::RunLabel::numfileslabel:
        target = controls_.numfileslabel;
        break;
    }
    target->setText(text);
    // The status word varies ("Copying: ", "Comparing", ...); its label sizes itself to the word.
    if (target == controls_.copyinglabel)
        controls_.copyinglabel->adjustSize();
}

void MainWindowRunView::SetCopyingLabelVisible(bool visible)
{
    controls_.copyinglabel->setVisible(visible);
}

void MainWindowRunView::updatenumfileslabel(quint64 filesprocessed)
{
    SetLabelText(engine::RunLabel::numfileslabel,
                 QStringLiteral("Files: ") + FormatNumber(static_cast<double>(filesprocessed), 0));
}

void MainWindowRunView::SetProgress(int percent)
{
    // A progress bar repaints at once on every visible change, and a run of small files changes it twice
    // per file: that painting would cost more than the copies. During a run the newest value is shown
    // when pending messages run.
    pendingprogress_ = qBound(0, percent, 100);
    if (!runstate_.backingup)
        controls_.pb->setValue(pendingprogress_);
}

void MainWindowRunView::SetQuitCaption(const QString &caption)
{
    controls_.quitbutton->setText(caption);
}

void MainWindowRunView::ProcessPendingMessages()
{
    // Only the newest value stored since the last serving reaches the bar, whatever number of
    // SetProgress calls came between.
    controls_.pb->setValue(pendingprogress_);
    ShowPendingLabels();
    QCoreApplication::processEvents();
}

void MainWindowRunView::busybeep()
{
    ++beepcount_;
    QApplication::beep();
}

void MainWindowRunView::ShowLowDiskSpaceNotice()
{
    ShowInformation(QStringLiteral("WARNING: Low disk space.\r\rSome files could not be copied"));
}

int MainWindowRunView::FileLabelTextWidth(const QString &text) const
{
    return controls_.filelabel->fontMetrics().horizontalAdvance(text);
}

int MainWindowRunView::FileLabelWidth() const
{
    return controls_.filelabel->width();
}

} // namespace tessel::app
