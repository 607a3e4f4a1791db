#pragma once

#include <QString>
#include <QtGlobal>

// The deletion guard of mirrors: a mirror whose source is suddenly empty or another folder (a drive not
// mounted, a folder renamed, another disk at the same place) would move its whole backup to the trash.
// When a run would move more than a set share of an item's destination files there (and at least a
// handful), it deletes nothing for the item unless the user, asked in the window, agrees; its copies
// still happen.
namespace tessel::engine {

// True when moving toTrash of the inBackup files of an item's destination goes beyond percent (0: the
// guard is off) and toTrash is at least leastFiles.
bool DeletionGuardHolds(quint64 toTrash, quint64 inBackup, int percent, quint64 leastFiles);

// What the user answers when asked in the window.
enum class DeletionGuardAnswer {
    Delete,  // delete them as the mirror says
    Keep,    // delete nothing for this item this time
    Preview, // delete nothing, and show the item's preview once the run has ended
};

// The question asked in the window.
QString DeletionGuardQuestion(const QString &itemTitle, quint64 toTrash, quint64 inBackup);

// The failure an unattended run reports (log, report, standard error) for an item the guard held.
QString DeletionGuardFailure(const QString &itemTitle, quint64 toTrash, quint64 inBackup);

// What a run started from the window logs when the user kept the files.
QString DeletionGuardKeptLine(const QString &itemTitle, quint64 toTrash, quint64 inBackup);

} // namespace tessel::engine
