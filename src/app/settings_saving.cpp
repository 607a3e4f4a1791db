#include "app/settings_saving.h"

#include "common/messages.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace tessel::app {
namespace {

// Edits committed within this time of each other are saved together.
constexpr int kSaveDelayMilliseconds = 500;
// While a run or a modal window holds the table, a merge waits this long to reach the window.
constexpr int kAdoptRetryMilliseconds = 1000;

// The settings saved when the program is ended by exit() from inside the window system's code (Qt does
// so when the display goes away), where no destructor runs.
SettingsSaving *savedAtExit = nullptr;

void SaveSettingsAtExit()
{
    if (savedAtExit)
        savedAtExit->SaveAtExit();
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

SettingsSaving::SettingsSaving(ProgramState &state, WindowCalls window, QObject *parent)
    : QObject(parent)
    , state_(state)
    , window_(std::move(window))
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SettingsSaving::SaveSoon);
    static const bool registered = std::atexit(SaveSettingsAtExit) == 0;
    Q_UNUSED(registered);
    savedAtExit = this;
}

SettingsSaving::~SettingsSaving()
{
    if (savedAtExit == this)
        savedAtExit = nullptr;
}

void SettingsSaving::Changed()
{
    unsavededits_ = true;
    timer_->start(kSaveDelayMilliseconds);
}

void SettingsSaving::SaveSoon()
{
    if (window_.ending() || finished_)
        return;
    if (window_.tableinuse()) {
        if (unsavededits_)
            SaveNow(Moment::Soon, MergedTable::LeaveAsIs);
        if (adoptpending_)
            timer_->start(kAdoptRetryMilliseconds);
        return;
    }
    if (unsavededits_ || adoptpending_)
        SaveNow(Moment::Soon, MergedTable::Adopt);
}

bool SettingsSaving::Finish(Moment moment)
{
    if (finished_)
        return false;
    finished_ = true;
    timer_->stop();
    SaveNow(moment, MergedTable::LeaveAsIs);
    if (savedAtExit == this)
        savedAtExit = nullptr;
    return true;
}

void SettingsSaving::SaveAtExit()
{
    // Only an edit younger than the wait before a save is not on disk yet.
    if (finished_ || !unsavededits_)
        return;
    finished_ = true;
    SaveNow(Moment::Exit, MergedTable::LeaveAsIs);
}

void SettingsSaving::SaveNow(Moment moment, MergedTable mergedTable)
{
    // On the way out the window system and much of Qt are gone: the table is all there is to save, and
    // standard error the one place to tell.
    const bool exiting = moment == Moment::Exit;
    if (!exiting)
        window_.keepwindowplace();
    const SettingsSave save = SaveSettings(state_, state_.datafilename, mergedTable);
    const auto log = [this, exiting](const QString &text) {
        if (!exiting)
            window_.log(text);
    };
    // Nobody may be there to close a window (a signal, a lost display, no display at all).
    const bool toStandardError = moment == Moment::Quiet || exiting || window_.withoutdisplay();

    if (!save.saved) {
        failed_ = true;
        // Told once while saves soon after edits keep failing, and again at the end.
        if (moment != Moment::Soon || !failureshown_) {
            log(SaveFailureMessage() + QStringLiteral(": ") + save.errortext);
            if (toStandardError)
                WriteToStandardError(SaveFailureMessage(), save.errortext);
            else
                ShowInformation(SaveFailureMessage(), save.errortext);
        }
        failureshown_ = true;
        return;
    }
    failed_ = false;
    failureshown_ = false;
    unsavededits_ = false;

    if (!save.conflicts.isEmpty()) {
        QString text = QStringLiteral("Settings saved together with another program's changes, except: ") +
                       save.conflicts.join(QStringLiteral("; "));
        if (!save.conflictfile.isEmpty())
            text += QStringLiteral(". The other program's settings were kept as ") + save.conflictfile;
        log(text);
        if (toStandardError)
            WriteToStandardError(text, QString());
    }
    if (exiting)
        return;
    if (save.merged) {
        if (mergedTable == MergedTable::Adopt)
            window_.showmergedtable();
        adoptpending_ = mergedTable != MergedTable::Adopt;
    } else if (mergedTable == MergedTable::Adopt) {
        adoptpending_ = false;
    }
}

} // namespace tessel::app
