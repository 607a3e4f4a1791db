#pragma once

#include "engine/folder_cache.h"
#include "platform/directory_listing.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// One backup item as the walk carries it from folder to folder: its settings once its source has been
// classified, its roots held open, and what must be left alone because the two trees meet.
namespace tessel::engine {

inline constexpr char kAllEntriesPattern[] = "*.*";

// What process was asked to do, after the source was classified (a pattern or single file turns the
// mirror off, a single file the subfolders too).
struct ItemSettings
{
    QString pattern = QLatin1String(kAllEntriesPattern);
    quint8 copytype = 0; // 0 plain copy, 1 copy only if newer
    bool recurse = true;
    bool propagate = false;
    bool keepprev = false;
    bool forcetimestamp = false;

    bool everyName() const { return pattern == QLatin1String(kAllEntriesPattern); }
};

// Where a copy lands: the item's destination tree, or the parallel tree named with the run's stamp that a
// copy-if-newer item with a destination timestamp puts newer versions into.
enum class DestinationTree { Main, Stamped };

// A source folder's times, for its destination folder once that is complete.
struct FolderTimes
{
    QString relative;
    timespec atime{};
    timespec mtime{};
};

struct ItemWalk
{
    ItemSettings settings;
    QString sourceRoot;      // the source folder, with a trailing "/"
    QString destinationRoot; // the folder that corresponds to the source root, without a trailing "/"
    QString stampSuffix;     // " - QV - " and the run's stamp, or empty
    QString stampedRoot;     // the destination root's stamped sibling, for copy-if-newer with a stamp
    FolderCache source;
    FolderCache destination;
    FolderCache stamped;  // opened when first needed
    FolderCache previous; // the item's previous timestamped copy, when unchanged files are linked to it
    platform::FileIdentity sourceRootIdentity{};
    // Destination folders that lie inside the source: left out of the source's walk, or the copy would
    // contain itself.
    std::set<platform::FileIdentity> leftOutOfSource;
    // The source root and every folder above it: never deleted by a mirror whose destination holds them.
    std::set<platform::FileIdentity> sourceAndAbove;
    // Destination folders of source folders whose names differ from a sibling's only in letter case: on a
    // destination that ignores case, two of them are one folder.
    std::set<platform::FileIdentity> caseSiblingDestinations;
    QSet<QString> logged; // lines about where the trees meet, written once per item
    // Folder times are carried where a destination folder stands for its whole source folder.
    bool carryFolderTimes = false;
    bool destinationRootMade = false;
    std::vector<FolderTimes> stampedFoldersMade; // in the order made; their times are set at the end

    QString SourceFolderPath(const QString &relative) const; // with a trailing "/"
    QString DestinationFolderPath(DestinationTree tree, const QString &relative) const;
    FolderCache &Tree(DestinationTree tree) { return tree == DestinationTree::Main ? destination : stamped; }
};

// One folder at its turn: both folders held open, the source folder's fresh listing, and as much as is
// known of the destination folder's.
struct FolderTurn
{
    QString relative;
    QString sourcePath;      // with a trailing "/"
    QString destinationPath; // without one
    SharedFolder source;
    SharedFolder destination;
    platform::FileStatus sourceStatus{};
    bool destinationMade = false;   // made (or put in place of a link) at this turn: it holds nothing
    bool sharedDestination = false; // another source folder, differing only in case, has it too
    std::vector<platform::DirectoryEntry> entries;
    // The destination folder's entries, when they were read (at this turn or ahead of it).
    std::optional<std::vector<platform::DirectoryEntry>> destinationEntries;
    QHash<QString, platform::FileStatus> destinationByName;
    // Listed by a worker (and unchanged since): what a listing says of a file with other names is looked
    // at again before use, as a change made through another name is seen by no watch on this folder.
    bool sourceListedAhead = false;
    bool destinationListedAhead = false;
    bool stopped = false;
    // Destination entries the mirror replaces at this turn (or, in a preview, would): the source holds
    // their names as another kind (a file become a folder, or a folder become a file).
    QSet<QString> replaced;

    void SetDestinationEntries(std::vector<platform::DirectoryEntry> entries);
    // What the destination holds under name, as listed, or looked at now when it was not listed.
    std::optional<platform::FileStatus> DestinationStatus(const QString &name) const;
};

} // namespace tessel::engine
