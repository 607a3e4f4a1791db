#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The names of an item's timestamped destination folders: the folder's own name, " - QV - " and the
// run's local date and time as "YYYY-MM-DD hh-nn-ss". Only a name that is exactly that, with a real date
// and time, is one of the item's stamped copies; anything that only looks like one (another letter case,
// an extra blank, a word after the stamp, a month 13) belongs to somebody else and is never touched.
namespace tessel::engine {

inline constexpr char kStampSeparator[] = " - QV - ";

// Where an item's stamped copies lie: the folder that holds them and the name they start with. For the
// destination root /backup/Docs they lie in /backup and start with "Docs".
struct StampedFolderPlace
{
    QString parent;   // without a trailing "/" (except the root itself)
    QString baseName; // the unstamped root's own name

    friend bool operator==(const StampedFolderPlace &, const StampedFolderPlace &) = default;
};

// The place for an unstamped destination root (an absolute path, trailing "/" allowed); nothing for the
// file system's root, which has no name to stamp.
std::optional<StampedFolderPlace> PlaceOfStampedFolders(const QString &unstampedRoot);

// The name of the stamped copy made at moment.
QString StampedFolderName(const QString &baseName, const QDateTime &moment);

// The moment (local time) a stamped copy's name gives, or nothing when name is not exactly baseName,
// the separator and a valid stamp.
std::optional<QDateTime> StampOfFolderName(const QString &name, const QString &baseName);

} // namespace tessel::engine
