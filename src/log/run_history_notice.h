#pragma once

#include "log/run_history.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// What the window tells from the run history: at start, what went wrong while it was closed (unattended
// runs that failed or were stopped, checked groups without a complete run for a week), and for each group
// row, its last run. Plain code over records, so tests need no window.
namespace tessel::log {

// Checked groups whose last complete run is older than this are named at start.
inline constexpr int kOverdueDays = 7;
// At most this many troubled runs are told one by one; the rest are counted.
inline constexpr int kTroublesTold = 8;

// What the window remembers between its visits, in a small file beside the history.
struct WindowVisits
{
    QDateTime lastopen;      // the window was last open until then; invalid: never
    QDateTime trackingsince; // the first visit: a group with no run recorded is overdue a week after it
    // The groups already told to be overdue, each with the end of its last complete run then ("" for
    // none), so that one overdue spell is told once.
    QMap<QString, QString> overduetold;
};

QString WindowVisitsFileBeside(const QString &logfilename);
// A missing or damaged file reads as no visit yet.
WindowVisits ReadWindowVisits(const QString &fileName);
// Replaces the file in one step; false when it could not be written.
bool WriteWindowVisits(const QString &fileName, const WindowVisits &visits);

struct OverdueGroup
{
    QString group;
    QDateTime lastcomplete; // invalid when no complete run is recorded
};

struct WhileClosedNotice
{
    std::vector<RunRecord> troubles; // unattended runs that failed or were stopped, oldest first
    std::vector<OverdueGroup> overdue;

    bool IsEmpty() const { return troubles.empty() && overdue.empty(); }
};

// Finds what to tell at start and updates visits for the next one: the start of tracking on the first
// visit, and the overdue groups told. The caller sets lastopen and writes visits back.
WhileClosedNotice FindWhileClosed(const std::vector<RunRecord> &records, WindowVisits &visits,
                                  const QStringList &checkedGroups, const QDateTime &now);

// The notice for people: one paragraph per troubled run and per overdue group.
QString WhileClosedText(const WhileClosedNotice &notice);

// What a run covered: ""Documents"", ""A", "B"" or "the item "Photos" of "My Docs"".
QString RunSubject(const RunRecord &record);
// One run in a few words: "the timer's run of "Documents" on 12/12/2026 2:30:00 AM".
QString RunDescription(const RunRecord &record);
// What the run did: "12 files copied, 3 skipped, 1 failed", and whether it was stopped.
QString RunResultText(const RunRecord &record);
// A failure as the report lists it, on one line.
QString OneLineFailure(const QString &failure);

// The tooltip of a group's row: its last run's time, who started it and its result.
QString LastRunText(const std::vector<RunRecord> &records, const QString &group);

} // namespace tessel::log
