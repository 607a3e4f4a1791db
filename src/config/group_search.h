#pragma once

#include "config/group_table.h"

#include <QString>

#include <vector>

// Finding groups and items by title or by the last part of their source.
namespace tessel {
inline namespace config {

// A search lists at most this many lines.
inline constexpr int kMaxSearchMatches = 200;

struct SearchMatch
{
    int group = 0;
    int item = -1; // position in the group (items from 1), or -1 for the group itself
    QString line;  // "name [Group]" or "name  |  title [Item]"

    friend bool operator==(const SearchMatch &, const SearchMatch &) = default;
};

struct SearchRequest
{
    QString text; // as typed
    bool titles = true;
    bool filenames = true;
};

// The message that refuses a search before it starts, or empty when it may run.
QString SearchRefusal(const SearchRequest &request);

// The text to look for: trimmed, letters a to z upper-cased.
QString SearchNeedle(const QString &typed);

// The matches in table order: a group matched by its name before its items, each item once, at most
// kMaxSearchMatches. needle comes from SearchNeedle.
std::vector<SearchMatch> SearchGroups(const GroupTable &table, const QString &needle, bool titles,
                                      bool filenames);

// The status text: " 1 match", " 12 matches".
QString MatchCountText(int count);

} // namespace config
} // namespace tessel
