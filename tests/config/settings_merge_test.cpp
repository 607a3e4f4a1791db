// The three-way merge of the settings file, as pure cases: a table written in a short notation, each
// side a table of groups, and the table the merge gives.
//
// Notation: groups separated by " | ", each "Title" or "Title: items", a "*" after the title when the
// group is checked; items separated by ", ", each "title=source>destination", followed by "!" when it
// propagates deletions only once and "!!" when always. The registry entry stands in front of every table,
// as in every file the program writes, and is left out of the descriptions.
#include "config/settings_document.h"
#include "config/settings_file.h"
#include "config/settings_merge.h"

#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// Parses one item of the notation, "title=source>destination" with an optional deletion suffix.
// The "!!" test must come before the "!" test, because a text ending in "!!" also ends in "!":
// checked the other way round, it would be taken as propagateonce and keep one "!" in the
// destination. With no suffix, propagatedeletions keeps whatever titemrecord starts with.
titemrecord ParseItem(const QString &text)
{
    titemrecord item;
    QString rest = text.trimmed();
    if (rest.endsWith(QLatin1String("!!"))) {
        item.propagatedeletions = dopropagate;
        rest.chop(2);
    } else if (rest.endsWith(u'!')) {
        item.propagatedeletions = propagateonce;
        rest.chop(1);
    }
    // The first '=' and the first '>' split the text, so a title may not hold '=' and neither a
    // title nor a source may hold '>'. For "a=/s>/d", equals is 1 and arrow is 4, so the source is
    // mid(2, 2), which gives "/s".
    const qsizetype equals = rest.indexOf(u'=');
    const qsizetype arrow = rest.indexOf(u'>');
    item.title = rest.left(equals);
    item.source = rest.mid(equals + 1, arrow - equals - 1);
    item.dest = rest.mid(arrow + 1);
    // Every parsed item is enabled and recursing, so the notation never spells these out and
    // Describe never prints them.
    item.itemenabled = true;
    item.recurse = true;
    return item;
}

// Builds the state a table in the notation stands for, with the registry entry as group 0 and then
// each notated group. Each group is a title record that holds only the title, followed by its
// items. savedchecks gets one character per group, the registry entry's included, so "A* | B"
// yields the groups registry, A and B, with checks "010".
ProgramState ParseTable(const QString &notation)
{
    ProgramState state;
    state.documentsfolder = QStringLiteral("/home/ann/Documents");
    state.addregistryentry(QString(), state.documentsfolder);
    // Seeded with the registry entry's check, so the index of each character lines up with the
    // group number.
    QString checks = QStringLiteral("0");
    for (const QString &groupText : notation.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
        // A group without items has no ": ", and then its whole text is the title. A title holding
        // ": " would be split there.
        const qsizetype colon = groupText.indexOf(QLatin1String(": "));
        QString title = colon < 0 ? groupText : groupText.left(colon);
        const bool checked = title.endsWith(u'*');
        if (checked)
            title.chop(1);
        titemrecord titleRecord;
        titleRecord.title = title;
        tbackupgroup group{titleRecord};
        if (colon >= 0) {
            // Split without SkipEmptyParts, so an empty item text still becomes a record, with
            // empty fields.
            for (const QString &itemText : groupText.mid(colon + 2).split(QStringLiteral(", ")))
                group.push_back(ParseItem(itemText));
        }
        // The post-increment puts the group in the next free slot and counts it in one step.
        state.groups[static_cast<std::size_t>(state.groupcount++)] = group;
        checks += checked ? u'1' : u'0';
    }
    state.savedchecks = checks;
    return state;
}

// Renders a table as the file text the program writes; this is the form every side of the merge
// takes in these tests.
QByteArray TableText(const QString &notation)
{
    return SettingsFileText(ParseTable(notation));
}

// Turns a state back into the notation, so merged results compare as strings. The registry entry
// is skipped when it sits at group 0. A group whose index lies beyond savedchecks counts as
// unchecked. Fields the notation lacks, such as Enabled, are not printed, so these cases cannot
// catch a change to them.
QString Describe(const ProgramState &state)
{
    QStringList groups;
    for (int g = state.IsRegistryEntry(0) ? 1 : 0; g < state.groupcount; ++g) {
        const tbackupgroup &group = state.groups[static_cast<std::size_t>(g)];
        QString text = group.front().title;
        if (g < state.savedchecks.size() && state.savedchecks[g] == u'1')
            text += u'*';
        QStringList items;
        for (std::size_t i = 1; i < group.size(); ++i) {
            const titemrecord &item = group[i];
            items.append(item.title + u'=' + item.source + u'>' + item.dest +
                         (item.propagatedeletions == propagateonce ? QStringLiteral("!")
                          : item.propagatedeletions == dopropagate ? QStringLiteral("!!")
                                                                   : QString()));
        }
        if (!items.isEmpty())
            text += QStringLiteral(": ") + items.join(QStringLiteral(", "));
        groups.append(text);
    }
    return groups.join(QStringLiteral(" | "));
}

// Each text goes through ParseSettingsDocument, the empty one too, so "no file before" reaches the
// merge as a document parsed from empty text.
SettingsMerge MergeTexts(const QByteArray &base, const QByteArray &ours, const QByteArray &theirs)
{
    return MergeSettings(ParseSettingsDocument(base), ParseSettingsDocument(ours),
                         ParseSettingsDocument(theirs));
}

// Reads a merged text back as the program would. The documents folder is set first, to the same
// one ParseTable uses, so a state read back starts from the folder the tables were built with.
ProgramState ReadText(const QByteArray &text)
{
    ProgramState state;
    state.documentsfolder = QStringLiteral("/home/ann/Documents");
    ApplySettingsText(state, text);
    return state;
}

// One row of the table, in the notation above; conflicts is the number of conflicts expected, zero
// unless a row says otherwise.
struct MergeCase
{
    const char *what;
    const char *base; // null: no file
    const char *ours;
    const char *theirs;
    const char *merged;
    int conflicts = 0;
};

// Each row is merged from file texts, and the merged document is written to text and read back as
// the program reads it before it is described. The comparison therefore covers what the program
// would really load, not the document in memory. On a failure, the conflict messages are printed.
TEST(SettingsMerge, TableOfCases)
{
    // In the first row, base has a once-item, ours dropped its "!" (the reset) and theirs renamed
    // the group, so the merge takes theirs's title with ours's reset.
    const std::vector<MergeCase> cases = {
        // Resets: the timed run is ours, the window theirs, unless said otherwise.
        {"a group renamed while its once-item ran", "A: a=/s>/d!", "A: a=/s>/d", "A old: a=/s>/d!",
         "A old: a=/s>/d"},
        {"the item renamed while it ran", "A: a=/s>/d!", "A: a=/s>/d", "A: b=/s>/d!", "A: b=/s>/d"},
        {"the title reused by a new once-item", "G: A=/s1>/d1!", "G: A=/s1>/d1",
         "G: A old=/s1>/d1!, A=/s2>/d2!", "G: A old=/s1>/d1, A=/s2>/d2!"},
        {"two items of one title, the second reset, the first renamed", "G: A=/s1>/d1!, A=/s2>/d2!",
         "G: A=/s1>/d1!, A=/s2>/d2", "G: B=/s1>/d1!, A=/s2>/d2!", "G: B=/s1>/d1!, A=/s2>/d2"},
        {"two groups of one title, the second reset, the two swapped", "A: x=/s1>/d1! | A: y=/s2>/d2!",
         "A: x=/s1>/d1! | A: y=/s2>/d2", "A: y=/s2>/d2! | A: x=/s1>/d1!", "A: y=/s2>/d2 | A: x=/s1>/d1!"},
        {"the window renamed the group, the run is theirs", "A: a=/s>/d!", "B: a=/s>/d!", "A: a=/s>/d",
         "B: a=/s>/d"},
        {"a reset meets the user's new destination of the item", "A: a=/s>/d!", "A: a=/s>/e!", "A: a=/s>/d",
         "A: a=/s>/e"},
        {"an item moved to the end while it ran", "G: a=/s1>/d1!, b=/s2>/d2, c=/s3>/d3",
         "G: a=/s1>/d1, b=/s2>/d2, c=/s3>/d3", "G: b=/s2>/d2, c=/s3>/d3, a=/s1>/d1!",
         "G: b=/s2>/d2, c=/s3>/d3, a=/s1>/d1"},
        {"a group renamed and given a new item while one ran", "A: a=/s1>/d1!, b=/s2>/d2",
         "A: a=/s1>/d1, b=/s2>/d2", "Home: a=/s1>/d1!, b=/s2>/d2, c=/s3>/d3",
         "Home: a=/s1>/d1, b=/s2>/d2, c=/s3>/d3"},

        // Deletions, additions and reorders of both.
        {"two windows delete a different group each", "A | B | C", "A | C", "A | B", "A"},
        {"both add a group", "A", "A | B", "A | C", "A | B | C"},
        {"both add an item to one group", "G: a=/s1>/d1", "G: a=/s1>/d1, b=/s2>/d2",
         "G: a=/s1>/d1, c=/s3>/d3", "G: a=/s1>/d1, b=/s2>/d2, c=/s3>/d3"},
        {"theirs moved a group, ours added one", "A | B | C", "A | B | C | D", "B | A | C", "B | A | C | D"},
        {"both moved groups: ours stands", "A | B | C", "B | A | C", "A | C | B", "B | A | C"},
        {"a deleted group whose item was reset", "A: a=/s>/d! | B", "A: a=/s>/d | B", "B", "B"},
        {"a reset item the window deleted", "G: a=/s1>/d1!, b=/s2>/d2", "G: a=/s1>/d1, b=/s2>/d2",
         "G: b=/s2>/d2", "G: b=/s2>/d2"},
        {"ours deleted a group the other program changed", "A: a=/s>/d | B", "B", "A: a=/s>/e | B", "B", 1},
        {"theirs deleted a group ours changed", "A: a=/s>/d | B", "A: a=/s>/e | B", "B", "A: a=/s>/e | B", 1},

        // Fields.
        {"both changed one field differently", "A: a=/s>/d", "A: a=/s>/d1", "A: a=/s>/d2", "A: a=/s>/d1", 1},
        {"both changed one field alike", "A: a=/s>/d", "A: a=/s>/d1", "A: a=/s>/d1", "A: a=/s>/d1"},
        {"each changed another field", "A: a=/s>/d", "A: a=/s>/e", "A: b=/s>/d", "A: b=/s>/e"},
        {"both renamed a group differently", "A: a=/s>/d", "B: a=/s>/d", "C: a=/s>/d", "B: a=/s>/d", 1},
        {"checks of both", "A | B", "A* | B", "A | B*", "A* | B*"},
        {"an empty group renamed, known by its place", "A | E | B", "A | E* | B", "A | F | B", "A | F* | B"},
        {"no file before: both added groups", nullptr, "A", "B", "A | B"},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A null base becomes empty text, which is the file that does not exist yet.
        const QByteArray base = c.base ? TableText(QString::fromUtf8(c.base)) : QByteArray();
        const SettingsMerge merge =
            MergeTexts(base, TableText(QString::fromUtf8(c.ours)), TableText(QString::fromUtf8(c.theirs)));
        EXPECT_EQ(Describe(ReadText(SettingsDocumentText(merge.merged))), QString::fromUtf8(c.merged));
        EXPECT_EQ(merge.conflicts.size(), c.conflicts) << merge.conflicts.join(u'\n').toStdString();
    }
}

// Checks that the registry entry is merged as one entry and not duplicated. Ours resets the item
// of group A, while theirs moves the registry entry's destination and checks it. The result keeps
// two groups, with both changes, the registry check from theirs ("10") and no conflict.
TEST(SettingsMerge, ThereIsOneRegistryEntryAndItsChangesMerge)
{
    ProgramState ours = ParseTable(QStringLiteral("A: a=/s>/d!"));
    ProgramState theirs = ParseTable(QStringLiteral("A: a=/s>/d!"));
    // The base is taken before either side changes, so the two sides start from the same text.
    const QByteArray base = SettingsFileText(ours);
    ours.groups[1][1].propagatedeletions = nopropagate;
    theirs.groups[0][0].dest = QStringLiteral("/elsewhere");
    theirs.savedchecks[0] = u'1';

    const SettingsMerge merge = MergeTexts(base, SettingsFileText(ours), SettingsFileText(theirs));
    const ProgramState merged = ReadText(SettingsDocumentText(merge.merged));
    ASSERT_EQ(merged.groupcount, 2);
    EXPECT_TRUE(merged.IsRegistryEntry(0));
    EXPECT_EQ(merged.groups[0][0].dest, QStringLiteral("/elsewhere"));
    EXPECT_EQ(merged.savedchecks, QStringLiteral("10"));
    EXPECT_EQ(merged.groups[1][1].propagatedeletions, nopropagate);
    EXPECT_TRUE(merge.conflicts.isEmpty());
}

// A file this version did not write: what it does not know passes through every merge.
TEST(SettingsMerge, OptionsAndFieldsOfANewerVersionSurvive)
{
    // Holds a section, an option and an item field that ProgramState does not model, beside the
    // ones it does.
    const QByteArray newer = test::CrLf(
        {"[Information]", "Program=Quorlan's Tessel Backup", "Version=1.90", "[Interface]",
         "CheckedGroups=01", "Priority=1", "NotifyOnFailure=1", "[Schedules]", "Daily=Home", "[Group0]",
         "Item0=Title: System Registry; ExecuteFile: 0; Source: -FIXED-; Dest: /r; Enabled: 0; Recurse: 0; "
         "KeepPreviousVersions: 1; CopyType: 0; PropagateDeletions: 0;",
         "[Group1]",
         "Item0=Title: Home; ExecuteFile: 0; Source: ; Dest: ; Enabled: 0; Recurse: 0; "
         "KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;",
         "Item1=Title: Docs; ExecuteFile: 0; Source: /s; Dest: /d; Enabled: 1; Recurse: 1; "
         "KeepPreviousVersions: 1; CopyType: 1; PropagateDeletions: 1; KeepAtMost: 7;"});
    // This version read it and reset the item; the newer one meanwhile switched its option off.
    ProgramState ours = ReadText(newer);
    // Ours is written again from a ProgramState, so its text lacks whatever reading did not keep.
    // The expectations check that the merge does not take that absence for a deletion, while the
    // option theirs switched off still arrives.
    ours.groups[1][1].propagatedeletions = nopropagate;
    QByteArray theirs = newer;
    theirs.replace("NotifyOnFailure=1", "NotifyOnFailure=0");

    const SettingsMerge merge = MergeTexts(newer, SettingsFileText(ours), theirs);
    const QByteArray text = SettingsDocumentText(merge.merged);
    EXPECT_TRUE(text.contains("NotifyOnFailure=0\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Schedules]\r\nDaily=Home\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("PropagateDeletions: 0; KeepAtMost: 7;")) << text.toStdString();
    // Neither side touched the checks, so they keep the base's "01".
    EXPECT_TRUE(text.contains("CheckedGroups=01\r\n")) << text.toStdString();
    EXPECT_TRUE(merge.conflicts.isEmpty());

    // The same with nobody else writing: what this version does not know stays all the same.
    const QByteArray alone = SettingsDocumentText(MergeTexts(newer, SettingsFileText(ours), newer).merged);
    EXPECT_TRUE(alone.contains("NotifyOnFailure=1\r\n")) << alone.toStdString();
    EXPECT_TRUE(alone.contains("PropagateDeletions: 0; KeepAtMost: 7;")) << alone.toStdString();
}

// Options that only one side changed are taken from that side. lowpriority was changed by both, to
// true by ours and false by theirs, and the window place was also changed by both; both come out
// as ours, and no conflict is counted for either.
TEST(SettingsMerge, OptionsMergeKeyByKeyWithOursWhereBothChangedOne)
{
    ProgramState base = ParseTable(QStringLiteral("A"));
    ProgramState ours = base;
    ProgramState theirs = base;
    ours.verboselogging = true;
    ours.lowpriority = true;
    theirs.showadvancedoptions = true;
    theirs.lowpriority = false;
    theirs.mainwindowplace = QRect(5, 6, 700, 800);
    ours.mainwindowplace = QRect(1, 2, 600, 650);

    const SettingsMerge merge =
        MergeTexts(SettingsFileText(base), SettingsFileText(ours), SettingsFileText(theirs));
    const ProgramState merged = ReadText(SettingsDocumentText(merge.merged));
    EXPECT_TRUE(merged.verboselogging);
    EXPECT_TRUE(merged.showadvancedoptions);
    EXPECT_TRUE(merged.lowpriority);
    // The window place is written from mainwindowplace but read back into storedwindowplace, so
    // the check is made there.
    EXPECT_EQ(merged.storedwindowplace.left, 1);
    EXPECT_EQ(merged.storedwindowplace.width, 600);
    EXPECT_TRUE(merge.conflicts.isEmpty());
}

// Theirs cannot be parsed into groups. Instead of treating this as every group deleted, the merge
// keeps ours unchanged and reports exactly that one message.
TEST(SettingsMerge, AFileWithoutGroupsDeletesNothing)
{
    const QByteArray base = TableText(QStringLiteral("A | B"));
    const SettingsMerge merge =
        MergeTexts(base, TableText(QStringLiteral("A | B*")), QByteArray("not a settings file\r\n"));
    EXPECT_EQ(Describe(ReadText(SettingsDocumentText(merge.merged))), QStringLiteral("A | B*"));
    EXPECT_EQ(merge.conflicts, QStringList{QStringLiteral("the other program's file holds no groups")});
}

// The registry entry, the 96 common groups, ours's two additions and theirs's first make 100
// groups, the count the test expects kMaxGroups to allow. Ours's additions come before theirs's,
// so only T2 is dropped, and dropping it is the one conflict.
TEST(SettingsMerge, TheOtherProgramsAdditionsBeyondTheTableAreLeftOut)
{
    QStringList common;
    for (int g = 0; g < 96; ++g)
        common.append(QStringLiteral("G%1").arg(g));
    const QString base = common.join(QStringLiteral(" | "));
    const SettingsMerge merge = MergeTexts(TableText(base), TableText(base + QStringLiteral(" | O1 | O2")),
                                           TableText(base + QStringLiteral(" | T1 | T2")));
    const ProgramState merged = ReadText(SettingsDocumentText(merge.merged));
    EXPECT_EQ(merged.groupcount, kMaxGroups);
    EXPECT_TRUE(Describe(merged).endsWith(QLatin1String("G95 | O1 | O2 | T1")))
        << Describe(merged).toStdString();
    EXPECT_EQ(merge.conflicts.size(), 1);
}

// A group section beyond a gap in the file as read is never read; kept through a save, it would become a
// group once the table grows to it, or take the place of the table's own group of that number.
TEST(SettingsMerge, AGroupSectionBeyondAGapNeverComesBackAsAGroup)
{
    // Group1 is missing, so Group2 and Group9 lie beyond a gap and are never read as groups.
    const QByteArray base =
        test::CrLf({"[Group0]", "Item0=Title: System Registry; Source: -FIXED-;", "[Group2]",
                    "Item0=Title: Lost;", "[Group9]", "Item0=Title: Lost too;"});
    const QByteArray ours = TableText(QStringLiteral("A | B*: b=/s>/d"));
    // Tried against three versions of theirs: unchanged from the base, equal to ours, and ours
    // plus a group C. With C the table reaches group 3, past the number of the lost Group2, yet
    // "Lost" must still not appear.
    for (const QByteArray &theirs : {base, ours, TableText(QStringLiteral("A | B*: b=/s>/d | C"))}) {
        const ProgramState merged = ReadText(SettingsDocumentText(MergeTexts(base, ours, theirs).merged));
        EXPECT_TRUE(Describe(merged).startsWith(QLatin1String("A | B*: b=/s>/d")))
            << Describe(merged).toStdString();
        EXPECT_FALSE(Describe(merged).contains(QLatin1String("Lost"))) << Describe(merged).toStdString();
    }
}

TEST(SettingsDocument, ReadsAndWritesTheFileAsTheProgramDoes)
{
    // A file the program wrote must come back byte for byte after a parse and a write.
    const QByteArray text = TableText(QStringLiteral("A*: a=/s1>/d1!, b=/s2>/d2 | B | C*"));
    EXPECT_EQ(SettingsDocumentText(ParseSettingsDocument(text)), text);

    // Read as reading reads: empty values skipped, groups after a gap not read, repeated keys once.
    const SettingsDocument odd = ParseSettingsDocument(test::CrLf(
        {"[interface]", "checkedgroups=1", "Priority=0", "priority=1", "[group0]", "Item0=Title: A;",
         "Item1=", "Item5=Title: x; Source: /s;", "[Group2]", "Item0=Title: Lost;"}));
    ASSERT_EQ(odd.groups.size(), 1u);
    EXPECT_TRUE(odd.groups[0].checked);
    ASSERT_EQ(odd.groups[0].records.size(), 2u);
    EXPECT_EQ(*odd.groups[0].records[1].Field(QStringLiteral("Source")), QStringLiteral("/s"));
    // Fields take the values reading gives them.
    EXPECT_EQ(*odd.groups[0].records[1].Field(QStringLiteral("Enabled")), QStringLiteral("1"));
    ASSERT_NE(odd.Section(QStringLiteral("Interface")), nullptr);
    // Only the first Priority is kept. CheckedGroups is not among the section's entries: it was
    // taken into the groups' checked flags.
    EXPECT_EQ(odd.Section(QStringLiteral("Interface"))->entries,
              (SettingsEntries{{QStringLiteral("Priority"), QStringLiteral("0")}}));
}

} // namespace
} // namespace tessel
