#pragma once

#include "config/program_state.h"

#include <QString>

#include <functional>

// Moving settings to and from another file. The main window runs the file and folder choosers and
// passes the choice; questions and messages go through ShowInformation and AskVerify.
namespace tessel {
inline namespace config {

enum class ImportOutcome {
    Unchanged, // nothing happened: no such file, the user said No, or the current settings could not
               // be saved (importing then would lose them)
    Restored,  // the file gave no group; the saved settings were read back
    Imported,  // the file's groups and options replaced the current ones
};

// Imports the settings file chosen by the user: asks first, saves the current settings (their previous
// file becoming the "_bak" copy), then reads the chosen file in place of the groups. showImported is
// called once the imported groups are in state and before the success message, so the window shows
// them (rows checked as savedchecks says, options and storedwindowplace applied) while the user reads
// it. After Restored the caller refills its list from the saved settings read back.
ImportOutcome importsettings(ProgramState &state, const QString &chosenFile,
                             const std::function<void()> &showImported = {});

// Exports the settings as "Backupdata.ini" in the chosen folder, asking before it overwrites a file
// there. True when the file was written.
bool exportsettings(ProgramState &state, const QString &folder);

} // namespace config
} // namespace tessel
