#pragma once

#include <QString>

// Where the settings file and the backup log live: "QuorlanSoftware/TesselBackup" in the user's
// configuration folder, or beside the program when that folder is not available. Both files always
// share one folder; nothing is moved or copied from the other place.
namespace tessel::app {

struct DataFileNames
{
    QString datafilename;
    QString logfilename;
};

// appDataFolder empty means the system gave none. Creates the folders it needs; failures are silent and
// leave both files in programFolder.
DataFileNames ChooseDataFolder(const QString &programFolder, const QString &appDataFolder);

// Why the data folder may not be used, or empty when it may. As ssh refuses a foreign ~/.ssh: the
// folder, every folder above it, the settings file and the log must belong to the user running the
// program (or to root), and no folder on the way may be open to every user's writing (unless sticky,
// as /tmp). Otherwise someone else decides what the program reads and runs, and where it writes: root
// run with a user's configuration (sudo -E) would start that user's program items and append to
// whatever file the user's log links to.
QString DataFolderRefusal(const DataFileNames &names);

} // namespace tessel::app
