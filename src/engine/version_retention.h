#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Which of an item's timestamped copies are kept after a run, by the item's two settings: at most N
// copies, and thinning out (every copy of the last day, then one a day for a week, one a week for a
// month and one a month beyond, each the newest of its day, week or month). The newest copy and the one
// this run made are always kept.
namespace tessel::engine {

struct RetentionRule
{
    int keepatmost = 0; // 0 keeps every copy the thinning leaves
    bool thinout = false;

    bool KeepsEverything() const { return keepatmost <= 0 && !thinout; }
};

// The stamped folders among names (only exact stamp names of baseName count; every other name is left
// out) that the rule removes at now, oldest first. madeNow is the name of the copy this run made.
QStringList StampedFoldersToRemove(const QStringList &names, const QString &baseName,
                                   const RetentionRule &rule, const QDateTime &now, const QString &madeNow);

} // namespace tessel::engine
