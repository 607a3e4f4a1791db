#pragma once

#include "config/program_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Saving the settings file. A normal save shares the file safely with other running copies of the
// program: it holds the lock (settings_sharing.h), writes nothing when this program changed nothing,
// and otherwise merges its table with what the file holds now (settings_merge.h), so that nothing
// another program saved meanwhile is lost. The new text goes to a private file of its own that is
// flushed to disk before it replaces the settings file in one step; the previous file becomes the
// "_bak" copy. A failure or crash at any moment leaves a complete file under the name.
namespace tessel {
inline namespace config {

struct SettingsSave
{
    bool saved = true;    // false: the settings are not on disk; errortext says which file failed and why
    bool written = false; // the file was written (a save with nothing new writes nothing)
    QString errortext;
    // Another program had saved since this one read the file, and what it saved is in the file now.
    bool merged = false;
    // What could not be merged (this program's version was kept), and the file beside the settings
    // that holds the other program's version.
    QStringList conflicts;
    QString conflictfile;
};

// When a save may change the table in memory: a merge brings the other program's changes into the
// table (adopt), or only into the file, while a run or an editor works on the table (the next save
// merges again and finds the same result).
enum class MergedTable { Adopt, LeaveAsIs };

// Saves state's settings as datafilename (see above). Shows nothing; the caller tells the user.
SettingsSave SaveSettings(ProgramState &state, const QString &datafilename, MergedTable mergedTable);

// What the program would write now counts as what the file holds: nothing is changed until state is.
// Call once the window has settled what start-up read (its place, its checks).
void RememberSettingsAsSaved(ProgramState &state);

// SaveSettings that adopts merges and shows "Error saving backup data" with the failure; exporting
// writes state's settings alone to the chosen file instead, replacing it whole. True on success.
bool savedata(ProgramState &state, const QString &datafilename, bool exporting);

// Writes bytes as fileName the safe way; false with *errorText naming the file that failed.
bool WriteSettingsFile(const QString &fileName, const QByteArray &bytes, bool keepBackup,
                       QString *errorText = nullptr);

// "<settings file>_conflict-<date-time>": where a save keeps the other program's file when part of it
// could not be merged.
QString ConflictFilePrefix(const QString &datafilename);

} // namespace config
} // namespace tessel
