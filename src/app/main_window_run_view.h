#pragma once

#include "engine/run_counters.h"
#include "engine/run_view.h"

#include <QString>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

// What a run shows in the main window: the status labels, the progress bar, the Quit button's caption,
// the beep and the low-space notice. During a run the labels and the bar take their newest value when
// pending messages run: laying out a label's text (and shortening a long path to fit) or repainting the
// bar for every file costs more than the work.
namespace tessel::app {

class MainWindowRunView final : public engine::RunView
{
public:
    // The main window's controls a run writes to.
    struct Controls
    {
        QLabel *itemlabel = nullptr;
        QLabel *copyinglabel = nullptr;
        QLabel *filelabel = nullptr;
        QLabel *numfileslabel = nullptr;
        QProgressBar *pb = nullptr;
        QPushButton *quitbutton = nullptr;
    };
    // runstate tells whether a run is going on (its values wait for the next serving then).
    MainWindowRunView(const Controls &controls, const engine::RunState &runstate);

    // How often a refused command has beeped, for those who check that it did.
    int BeepCount() const { return beepcount_; }

    void SetLabelText(engine::RunLabel label, const QString &text, const QString &hint = QString()) override;
    void SetCopyingLabelVisible(bool visible) override;
    void updatenumfileslabel(quint64 filesprocessed) override;
    void SetProgress(int percent) override;
    void SetQuitCaption(const QString &caption) override;
    void ShowFilePath(const QString &path) override;
    void ProcessPendingMessages() override;
    void busybeep() override;
    void ShowLowDiskSpaceNotice() override;
    int FileLabelTextWidth(const QString &text) const override;
    int FileLabelWidth() const override;

private:
    void ShowLabel(engine::RunLabel label, const QString &text, const QString &hint);
    void ShowPendingLabels();

    struct PendingLabel
    {
        QString text, hint;
        bool pending = false;
    };

    Controls controls_;
    const engine::RunState &runstate_;
    std::array<PendingLabel, 4> pendinglabels_; // by engine::RunLabel
    QString pendingfilepath_;                   // filelabel's path, shortened when shown
    bool filepathpending_ = false;
    int pendingprogress_ = 0;
    int beepcount_ = 0;
};

} // namespace tessel::app
