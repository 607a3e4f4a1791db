/*
 * Tests the backup-group search. SearchRefusal decides which request texts and check-box choices
 * are turned down, and SearchNeedle normalises the typed text. SearchGroups yields lines for
 * matching group titles, item titles and the last part of item sources. The tests also check the
 * 200-line cap and the wording of the count. Small helpers build items, fill a GroupTable from
 * slot 0 and pull out just the lines of a match list.
 */
#include "config/group_search.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

titemrecord Item(const QString &title, const QString &source = QString())
{
    titemrecord item;
    item.title = title;
    item.source = source;
    return item;
}

// Each group goes into the next slot and raises groupcount, so a group's index in a match equals
// its position in the given vector.
GroupTable Table(const std::vector<tbackupgroup> &groups)
{
    GroupTable table;
    for (const tbackupgroup &group : groups)
        table.groups[static_cast<std::size_t>(table.groupcount++)] = group;
    return table;
}

std::vector<QString> Lines(const std::vector<SearchMatch> &matches)
{
    std::vector<QString> lines;
    for (const SearchMatch &match : matches)
        lines.push_back(match.line);
    return lines;
}

TEST(GroupSearch, RefusesEmptyAndOneCharacterTextsAndNoBoxes)
{
    struct Case
    {
        SearchRequest request;
        const char *refusal;
    };
    // An empty string means the request is accepted. A blank text is refused before the
    // one-character and check-box rules are looked at.
    const Case cases[] = {
        {{"", true, true}, "Nothing to search for."},
        {{"  \t", true, true}, "Nothing to search for."},
        {{" a ", true, true}, "Search string must be longer than one character."},
        {{"ab", false, false}, "At least one of the check boxes must be checked"},
        {{"ab", false, true}, ""},
        {{"ab", true, false}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchRefusal(c.request), QString::fromUtf8(c.refusal)) << c.request.text.toStdString();
    // Blanks are trimmed and ASCII letters raised to upper case, while "ä" stays as typed.
    EXPECT_EQ(SearchNeedle(QStringLiteral("  Tab ä ")), u"TAB ä");
}

TEST(GroupSearch, TitlesAndLastSourcePartInTableOrder)
{
    const GroupTable table = Table({
        {Item("ABC"), Item("Tab backup", "/x/y"), Item("Other", "/data/Invoices")},
        {Item("Mail"), Item("Invoices too", "/data/Invoices"), Item("Old", "/Invoices/2024")},
    });
    // "ab" matches the group title "ABC" and the item "Tab backup". A group line ends in
    // "[Group]", and an item line puts its group title and a bar before the item title.
    const QString ab = SearchNeedle(QStringLiteral("ab"));
    EXPECT_EQ(Lines(SearchGroups(table, ab, true, true)),
              (std::vector<QString>{"ABC [Group]", "ABC  |  Tab backup [Item]"}));

    const QString invo = SearchNeedle(QStringLiteral("invo"));
    // With titles off, only the last part of each source counts: "/Invoices/2024" ends in "2024",
    // so Old is missed. Item indices are positions in the group, whose own title sits at 0.
    const std::vector<SearchMatch> byName = SearchGroups(table, invo, false, true);
    EXPECT_EQ(byName, (std::vector<SearchMatch>{{0, 2, "ABC  |  Other [Item]"},
                                                {1, 1, "Mail  |  Invoices too [Item]"}}));
    // Title and file name both match: listed once.
    EXPECT_EQ(Lines(SearchGroups(table, invo, true, true)),
              (std::vector<QString>{"ABC  |  Other [Item]", "Mail  |  Invoices too [Item]"}));
    // With sources off, "Other" no longer matches by its file name, and its title lacks "invo".
    EXPECT_EQ(Lines(SearchGroups(table, invo, true, false)),
              (std::vector<QString>{"Mail  |  Invoices too [Item]"}));
}

TEST(GroupSearch, StopsAtTwoHundredLinesAndCountsInThePanel)
{
    tbackupgroup big{Item("Many items")};
    for (int i = 0; i < 150; ++i)
        big.push_back(Item(QStringLiteral("item %1").arg(i)));
    const GroupTable table = Table({big, big});
    // Each copy of big gives 151 matching lines: its title "Many items" and 150 items.
    const std::vector<SearchMatch> matches = SearchGroups(table, SearchNeedle("item"), true, true);
    ASSERT_EQ(matches.size(), 200u);
    // A group's own line carries item -1.
    EXPECT_EQ(matches.front(), (SearchMatch{0, -1, "Many items [Group]"}));
    EXPECT_EQ(matches.back().group, 1);
    EXPECT_EQ(matches.back().item,
              48); // 151 lines from the first group, its own line and 48 items from the second

    // The text starts with a blank and uses the singular only for 1.
    EXPECT_EQ(MatchCountText(0), u" 0 matches");
    EXPECT_EQ(MatchCountText(1), u" 1 match");
    EXPECT_EQ(MatchCountText(200), u" 200 matches");
}

} // namespace
} // namespace tessel
