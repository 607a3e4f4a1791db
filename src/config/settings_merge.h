#pragma once

#include "config/settings_document.h"

#include <QStringList>

// The three-way merge of the settings file, for two programs that share it (a window and a timed run,
// or two windows): base is the file as this program read or last wrote it, ours what this program
// holds now, theirs the file as another program has written it since.
//
// Groups are matched against the base by their content and place (sequence_matching.h): a group by its
// items, an item by its source, destination and title (two of them at least), never by a title alone.
// A matched group or item is then merged field by field: a field only one side changed takes that
// side's value, a field both changed takes ours. So renames, deletions, additions, reorders and resets
// of either side all survive. Options and fields this version does not know are merged the same way,
// and a field one side does not write counts as unchanged by it, so nothing a newer version wrote is
// lost.
//
// What cannot be merged keeps ours and is named in conflicts:
// - a field both sides changed to different values;
// - a group or item one side deleted and the other changed (a reset, "only once" set back to "don't
//   propagate" after its run, is no change here: the deletion stands);
// - a theirs without any group (not a file the program wrote; ours is kept whole);
// - more groups than the table holds (theirs' additions beyond it are left out).
// The options and the window's place have no conflicts: ours wins where both changed them.
namespace tessel {
inline namespace config {

struct SettingsMerge
{
    SettingsDocument merged;
    // One text per thing that could not be merged, naming it and saying why.
    QStringList conflicts;
};

SettingsMerge MergeSettings(const SettingsDocument &base, const SettingsDocument &ours,
                            const SettingsDocument &theirs);

} // namespace config
} // namespace tessel
