#pragma once

#include "config/program_state.h"
#include "log/run_history.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QMessageBox;
class QWidget;

namespace tessel::engine {
struct RunEnd;
}

// The run history as the main window keeps it: a record at every run end, each group row's last run as
// its tooltip, and at the window's first showing what happened while it was closed, told once in a
// notice beside the window.
namespace tessel::app {

class GroupListModel;

class MainWindowHistory final : public QObject
{
    Q_OBJECT
public:
    // window: the main window, owner of the notice.
    MainWindowHistory(const ProgramState &state, GroupListModel &groups, QWidget *window);

    // What the run starting now covers, for its record: the checked groups of a Backup, the group of
    // an item run (empty for an item of no group).
    void SetRunningGroups(const QStringList &titles) { runninggroups_ = titles; }
    void SetRunningItemGroup(const QString &title) { runningitemgroup_ = title; }
    void RecordRunEnd(const engine::RunEnd &end);
    // The records of the unattended runs since the last call.
    std::vector<log::RunRecord> TakeUnattendedRuns();

    // Reads the history, gives the rows their tooltips and, unless the window is there for a
    // command-line run, tells what happened while the window was closed.
    void TellWhatHappenedWhileClosed();
    // At the end: a window that told what happened while it was closed counts as open until now.
    void KeepWindowVisit();

    // The notice of what happened while the window was closed; null when none is open.
    QMessageBox *whileclosednotice = nullptr;

private:
    const ProgramState &state_;
    GroupListModel &groups_;
    QWidget *window_;
    std::vector<log::RunRecord> history_; // as read at the first showing, and every run since
    bool historyread_ = false;
    std::vector<log::RunRecord> unattendedruns_;
    QStringList runninggroups_;
    QString runningitemgroup_;
    bool visitkept_ = false;
};

} // namespace tessel::app
