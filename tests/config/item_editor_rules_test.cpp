/*
 * Tests the rules behind the item editor. ItemValidationProblems lists, in a fixed order, the
 * questions to ask before accepting the choices. BuildItemRecord turns choices into a stored
 * record with trimmed one-line texts, keeping propagation only for folder sources, and
 * ChoicesFromRecord goes back the other way. RegistryEntryFromChoices changes only the fields the
 * registry editor shows. The fixture creates real files, so the existence checks see a folder, a
 * subfolder and a file.
 */
#include "config/item_editor_rules.h"
#include "settings_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessel {
namespace {

using test::Item;

// Each test gets its own temporary tree holding data/, data/sub/ and an empty data/notes.txt.
class ItemEditorRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // mkpath creates data as well, so data is an existing folder with a subfolder.
        QDir().mkpath(Path("data/sub"));
        QFile file(Path("data/notes.txt"));
        // Opening for writing creates the empty file, which closes when file goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char *relative) const { return folder_.filePath(QString::fromUtf8(relative)); }

    // Choices for a copy item named Docs; every other field keeps the default ItemEditorChoices
    // gives it.
    ItemEditorChoices Copy(const QString &source, const QString &dest = QStringLiteral("/backup"))
    {
        ItemEditorChoices choices;
        choices.name = QStringLiteral("Docs");
        choices.source = source;
        choices.dest = dest;
        return choices;
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir folder_;
};

TEST_F(ItemEditorRules, OkAsksAboutEachProblemInOrder)
{
    struct Case
    {
        const char *what;
        ItemEditorChoices choices;
        bool registrymode;
        QStringList problems;
    };
    ItemEditorChoices unnamed = Copy(QString(), QString());
    // After trimming this is the placeholder name, which counts as no name at all.
    unnamed.name = QStringLiteral("  Unnamed item ");
    ItemEditorChoices blankName = Copy(Path("data"));
    blankName.name = QStringLiteral(" \t");
    // A program item holds the file to run in source and its parameters in dest, so an empty dest
    // raises no problem.
    ItemEditorChoices program = Copy(Path("data/notes.txt"), QString());
    program.executefile = true;
    ItemEditorChoices missingProgram = Copy(Path("data/none"), QString());
    missingProgram.executefile = true;
    ItemEditorChoices folderAsProgram = Copy(Path("data"), QString());
    folderAsProgram.executefile = true;
    // In registry mode an empty program path is accepted even with executefile set.
    ItemEditorChoices registry = Copy(QString(), Path("data"));
    registry.executefile = true;

    const Case cases[] = {
        {"everything missing",
         unnamed,
         false,
         {"The item is unnamed.", "The source is empty.", "The destination is not specified."}},
        {"blank name", blankName, false, {"The item is unnamed."}},
        {"existing folder", Copy(Path("data")), false, {}},
        {"existing folder, trailing blank", Copy(Path("data") + QStringLiteral("  ")), false, {}},
        {"existing file", Copy(Path("data/notes.txt")), false, {}},
        {"pattern in an existing folder", Copy(Path("data/*.txt")), false, {}},
        {"pattern with ?", Copy(Path("data/note?.txt")), false, {}},
        {"pattern in a missing folder",
         Copy(Path("none/*.txt")),
         false,
         {"The source folder does not exist."}},
        {"missing source", Copy(Path("data/none")), false, {"The source does not exist."}},
        {"wildcard in a folder part only", Copy(Path("da*/none")), false, {"The source does not exist."}},
        {"no destination",
         Copy(Path("data"), QStringLiteral("  ")),
         false,
         {"The destination is not specified."}},
        {"program without parameters", program, false, {}},
        {"missing program", missingProgram, false, {"The file to execute does not exist."}},
        {"a folder is no program", folderAsProgram, false, {"The file to execute does not exist."}},
        {"registry entry without ERUNT", registry, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemValidationProblems(c.choices, c.registrymode), c.problems) << c.what;
    // Two bare CRs separate the problem from the question.
    EXPECT_EQ(ValidationQuestion(QStringLiteral("The source is empty.")),
              u"The source is empty.\r\rAre you sure you want to proceed?");
}

TEST_F(ItemEditorRules, RecordTakesTrimmedOneLineTextsAndPropagatesOnlyFromFolders)
{
    // The blanks around source and dest, and the line break in dest, must not reach the stored
    // record.
    ItemEditorChoices choices =
        Copy(QStringLiteral("  ") + Path("data") + QStringLiteral(" "), QStringLiteral(" /backup\n"));
    choices.name = QStringLiteral(" Two\nlines ");
    choices.plaincopy = false;
    choices.recurse = false;
    choices.timestamp = true;
    choices.enabled = false;
    choices.propagation = propagateonce;
    // plaincopy false stores kCopyIfNewer, and timestamp and enabled go to keeppreviousversions
    // and itemenabled. The name's line break becomes a blank before trimming.
    BuiltItemRecord built = BuildItemRecord(choices);
    EXPECT_FALSE(built.sourcenotfolder);
    EXPECT_EQ(built.record.title, u"Two lines");
    EXPECT_EQ(built.record.source, Path("data"));
    EXPECT_EQ(built.record.dest, u"/backup");
    EXPECT_EQ(built.record.btype, kCopyIfNewer);
    EXPECT_FALSE(built.record.recurse);
    EXPECT_TRUE(built.record.keeppreviousversions);
    EXPECT_FALSE(built.record.itemenabled);
    EXPECT_FALSE(built.record.executefile);
    EXPECT_EQ(built.record.propagatedeletions, propagateonce);

    struct Case
    {
        QString source;
        tpropagate chosen;
        tpropagate stored;
        bool warned;
    };
    // Propagation is kept only for an existing folder. A file, a pattern or a missing path store
    // nopropagate, and sourcenotfolder is set only when a choice other than nopropagate was
    // dropped that way.
    const Case cases[] = {
        {Path("data"), dopropagate, dopropagate, false},
        {Path("data/notes.txt"), dopropagate, nopropagate, true},
        {Path("data/*.txt"), propagateonce, nopropagate, true},
        {Path("none"), propagateonce, nopropagate, true},
        {Path("none"), nopropagate, nopropagate, false},
    };
    for (const Case &c : cases) {
        ItemEditorChoices propagating = Copy(c.source);
        propagating.propagation = c.chosen;
        // built is reused, so each case overwrites the record checked above.
        built = BuildItemRecord(propagating);
        EXPECT_EQ(built.record.propagatedeletions, c.stored) << c.source.toStdString();
        EXPECT_EQ(built.sourcenotfolder, c.warned) << c.source.toStdString();
    }
}

TEST(ItemEditorChoices, ComeBackFromTheRecordTheyMade)
{
    titemrecord item = Item(QStringLiteral("Mail"), QStringLiteral("/m"), QStringLiteral("/b"));
    item.btype = kCopyIfNewer;
    item.itemenabled = true;
    item.keeppreviousversions = true;
    item.propagatedeletions = propagateonce;
    item.keepatmost = 12;
    item.thinoutcopies = true;
    // keepatmost and thinoutcopies pass through the choices unchanged in both directions.
    const ItemEditorChoices choices = ChoicesFromRecord(item);
    EXPECT_EQ(choices.keepatmost, 12);
    EXPECT_TRUE(choices.thinoutcopies);
    EXPECT_EQ(BuildItemRecord(choices).record.keepatmost, 12);
    EXPECT_TRUE(BuildItemRecord(choices).record.thinoutcopies);
    EXPECT_EQ(choices.name, u"Mail");
    EXPECT_FALSE(choices.plaincopy);
    EXPECT_FALSE(choices.recurse);
    EXPECT_TRUE(choices.timestamp);
    EXPECT_TRUE(choices.enabled);
    EXPECT_EQ(choices.propagation, propagateonce);
    // An out-of-range copy type reads as plain copy, an out-of-range propagation as "Propagate deletions".
    item.btype = 7;
    item.propagatedeletions = static_cast<tpropagate>(9);
    EXPECT_TRUE(ChoicesFromRecord(item).plaincopy);
    EXPECT_EQ(ChoicesFromRecord(item).propagation, dopropagate);
}

// The registry entry changes only what its editor lets the user change; the rest of the entry, its
// title first, stays as it was.
TEST(RegistryEntryFromChoices, ChangesOnlyWhatTheRegistryEditorShows)
{
    titemrecord entry = Item("System Registry");
    entry.source = RegistryMarker() + QStringLiteral("/old/erunt");
    entry.recurse = true;
    entry.keepatmost = 4;
    ItemEditorChoices choices = ChoicesFromRecord(entry);
    choices.name = QStringLiteral("Renamed");
    choices.source = QStringLiteral("/opt/erunt/ERUNT.EXE");
    choices.dest = QStringLiteral("  /backup/registry ");
    choices.enabled = false;
    choices.timestamp = false;
    choices.recurse = false;

    // Title, recurse and keepatmost come from entry. Source is the marker followed by the chosen
    // path, dest is trimmed, and enabled and timestamp go to itemenabled and keeppreviousversions.
    const titemrecord made = RegistryEntryFromChoices(entry, choices);
    EXPECT_EQ(made.title, u"System Registry");
    EXPECT_EQ(made.source, RegistryMarker() + QStringLiteral("/opt/erunt/ERUNT.EXE"));
    EXPECT_EQ(made.dest, u"/backup/registry");
    EXPECT_FALSE(made.itemenabled);
    EXPECT_FALSE(made.keeppreviousversions);
    EXPECT_TRUE(made.recurse);
    EXPECT_EQ(made.keepatmost, 4);
}

} // namespace
} // namespace tessel
