#pragma once

#include "config/program_state.h"
#include "config/settings_save.h"

#include <QObject>

#include <functional>

class QTimer;

// Saving the settings for the main window: soon after every edit it commits, at the end, at a
// termination signal before the program winds down, and on the way out when the window system ends the
// program (a lost display). What the user confirmed is on disk within a moment, whatever ends the
// program. A failure is told once while saves keep failing, in a window when someone can see it and on
// standard error otherwise; the backup log has every one.
namespace tessel::app {

class SettingsSaving final : public QObject
{
    Q_OBJECT
public:
    // What saving needs from the window.
    struct WindowCalls
    {
        std::function<bool()> tableinuse;         // a run or a modal window works on the table
        std::function<void()> keepwindowplace;    // the window's place into the state
        std::function<void()> showmergedtable;    // another program's changes came into the table
        std::function<void(const QString &)> log; // a line of the backup log
        std::function<bool()> ending;             // a termination signal arrived
        std::function<bool()> withoutdisplay;     // nobody can see a window
    };
    // Quiet: nothing modal (a signal, the end after one); failures go to standard error and the backup
    // log. Exit: on the way out of exit(), standard error alone.
    enum class Moment { Soon, End, Quiet, Exit };

    SettingsSaving(ProgramState &state, WindowCalls window, QObject *parent);
    ~SettingsSaving() override;

    // An edit was committed: the settings are saved a moment later, edits close together in one save.
    void Changed();
    void SaveNow(Moment moment, MergedTable mergedTable);
    // The last save (Quiet after a signal, else End); later calls and saves do nothing. True when this
    // call made it.
    bool Finish(Moment moment);
    // The save when the program is ended by exit() with the window still there.
    void SaveAtExit();
    // The last save failed: the settings are not on disk as the program holds them.
    bool Failed() const { return failed_; }

private:
    void SaveSoon();

    ProgramState &state_;
    WindowCalls window_;
    QTimer *timer_;
    bool unsavededits_ = false; // an edit was committed after the last save
    bool adoptpending_ = false; // the file holds another program's changes the table does not show yet
    bool failed_ = false;
    bool failureshown_ = false; // a failing save was shown once; the next ones until a success are not
    bool finished_ = false;
};

} // namespace tessel::app
