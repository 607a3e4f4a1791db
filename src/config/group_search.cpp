/*
 * Searches the group table for a typed text. SearchRefusal rejects a search before it runs,
 * SearchNeedle normalises the typed text, and SearchGroups compares that needle with each group's
 * name and each item's title or last source name, after upper-casing them the same way. The
 * matches come back in table order as lines for a list, and MatchCountText words their count for
 * the status bar.
 */
#include "config/group_search.h"

#include "common/paths.h"
#include "config/item_line_text.h"

namespace tessel {
inline namespace config {
namespace {

// Only a to z are upper-cased, so other letters such as "é" and "É" still differ; because needle
// and text both pass through here, the search ignores case for ASCII letters only.
QString AsciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

bool Contains(const QString &text, const QString &needle)
{
    return AsciiUpper(text).contains(needle);
}

} // namespace

QString SearchNeedle(const QString &typed)
{
    return AsciiUpper(TrimmedText(typed));
}

QString SearchRefusal(const SearchRequest &request)
{
    const QString needle = SearchNeedle(request.text);
    if (needle.isEmpty())
        return QStringLiteral("Nothing to search for.");
    if (needle.size() == 1)
        return QStringLiteral("Search string must be longer than one character.");
    if (!request.titles && !request.filenames)
        return QStringLiteral("At least one of the check boxes must be checked");
    return QString();
}

std::vector<SearchMatch> SearchGroups(const GroupTable &table, const QString &needle, bool titles,
                                      bool filenames)
{
    std::vector<SearchMatch> matches;
    // Both loops test full, so the list stops at exactly kMaxSearchMatches, even in the middle of
    // a group; a group's own line can take the last place and leave its items out.
    const auto full = [&matches] { return matches.size() >= static_cast<std::size_t>(kMaxSearchMatches); };
    for (int g = 0; g < table.groupcount && !full(); ++g) {
        const tbackupgroup &group = table.groups[static_cast<std::size_t>(g)];
        // An empty group has no title record and gets an empty name, which a refused-free needle
        // of two or more characters never matches.
        const QString name = group.empty() ? QString() : group.front().title;
        if (titles && Contains(name, needle))
            matches.push_back({g, -1, name + QStringLiteral(" [Group]")});
        // Starting at 1 skips the title record; an item matching by both title and file name is
        // pushed once, since the test is one ||.
        for (std::size_t i = 1; i < group.size() && !full(); ++i) {
            const titemrecord &item = group[i];
            const bool matched = (titles && Contains(item.title, needle)) ||
                                 (filenames && Contains(LastName(item.source), needle));
            if (matched)
                matches.push_back({g, static_cast<int>(i),
                                   name + QStringLiteral("  |  ") + item.title + QStringLiteral(" [Item]")});
        }
    }
    return matches;
}

QString MatchCountText(int count)
{
    return QStringLiteral(" ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" match") : QStringLiteral(" matches"));
}

} // namespace config
} // namespace tessel
