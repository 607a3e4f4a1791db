/*
 * Tests importing and exporting the settings file. importsettings asks before it replaces
 * anything, saves the current settings first, and then reads the chosen file into the
 * ProgramState. exportsettings writes the current state into a chosen folder and asks before
 * overwriting a file there. Each test works in its own SettingsFolder, whose state is the
 * program's, and answers questions through ScriptedMessages, queued with AnswerNext before the
 * call that asks. The shown messages, the questions and the files on disk are then compared with
 * what should or should not have happened.
 */
#include "config/settings_transfer.h"

#include "config/settings_file.h"
#include "settings_test_support.h"
#include "support/scripted_messages.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessel {
namespace {

using test::CrLf;
using test::Item;
using test::ReadBytes;
using test::WriteBytes;

// The exact question an import asks before it changes anything, compared word for word, including
// the three blanks before "Continue?".
const QString kWarning =
    QStringLiteral("Warning: By importing a backup settings file you will lose all currently "
                   "existing backup settings.   Continue?");

class SettingsTransferTest : public ::testing::Test
{
protected:
    // Puts the registry entry in front and one ordinary group "Current" after it, both checked
    // ("11"), so every test starts from the titles "System Registry|Current".
    void SetUp() override
    {
        state.addregistryentry(QString(), state.documentsfolder);
        state.groups[1] = {Item("Current")};
        state.groupcount = 2;
        state.savedchecks = QStringLiteral("11");
    }

    // Texts of the messages shown, in order; questions are not here, since messages.asked holds
    // them apart.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto &shown : messages.shown)
            texts << shown.message;
        return texts;
    }

    // The first item's title of each group from 0 up to groupcount, joined with "|": the starting
    // state reads "System Registry|Current".
    QString Titles() const
    {
        QStringList titles;
        for (int i = 0; i < state.groupcount; ++i)
            titles << state.groups[static_cast<std::size_t>(i)].front().title;
        return titles.join(u'|');
    }

    test::SettingsFolder folder;
    // A reference into folder, so the tests change the very state whose datafilename points into
    // the temporary folder; it is declared after folder, so folder already exists when it binds.
    ProgramState &state = folder.state;
    test::ScriptedMessages messages;
};

TEST_F(SettingsTransferTest, ImportReplacesTheGroupsAfterSavingTheCurrentOnes)
{
    const QString chosen = folder.Path("other.ini");
    WriteBytes(chosen, CrLf({"[Interface]", "CheckedGroups=01", "VerboseLogging=1", "[Group0]",
                             "Item0=Title: Imported A;", "[Group1]", "Item0=Title: Imported B;"}));
    // Old contents of the program's own file, which should end up as the "_bak" copy once the
    // current settings are saved over it.
    WriteBytes(state.datafilename, "before");
    messages.AnswerNext(true);

    // The window shows the imported groups before the message about them, not after it is closed.
    QStringList shownWhenRefilled{QStringLiteral("<not refilled>")};
    QString titlesWhenRefilled;
    // The callback runs when the window is refilled and records what had been shown and which
    // groups were in place at that moment.
    EXPECT_EQ(importsettings(state, chosen,
                             [&] {
                                 shownWhenRefilled = Shown();
                                 titlesWhenRefilled = Titles();
                             }),
              ImportOutcome::Imported);
    // Still "<not refilled>" would mean the callback never ran; an empty list means the refill
    // came before the success message.
    EXPECT_EQ(shownWhenRefilled, QStringList());
    EXPECT_EQ(titlesWhenRefilled, u"System Registry|Imported A|Imported B");
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].message, kWarning);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Backup settings have been successfully imported")});

    // Only ordinary groups in the file: a new, unchecked registry entry goes in front.
    EXPECT_EQ(Titles(), u"System Registry|Imported A|Imported B");
    // The file's "01" covers the two imported groups, and the unchecked registry entry put in
    // front adds a "0" before them: "0" + "01" = "001".
    EXPECT_EQ(state.savedchecks, u"001");
    EXPECT_TRUE(state.verboselogging);
    // The settings held before are on disk, and the file before them is the copy.
    EXPECT_TRUE(ReadBytes(state.datafilename).contains("Item0=Title: Current;"));
    EXPECT_EQ(ReadBytes(state.datafilename + QStringLiteral("_bak")), "before");
}

TEST_F(SettingsTransferTest, ImportStopsBeforeChangingAnything)
{
    struct Case
    {
        const char *name;
        const char *file;
        bool answer;
        QStringList shown;
        size_t asked;
    };
    const Case cases[] = {
        {"no such file", "missing.ini", true, {QStringLiteral("File does not exist")}, 0},
        {"user says No", "other.ini", false, {}, 1},
    };
    WriteBytes(folder.Path("other.ini"), CrLf({"[Group0]", "Item0=Title: X;"}));
    // Each case clears both message lists, so counts and texts belong to that case alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        messages.asked.clear();
        // An answer is queued only where a question is expected; a missing file is refused before
        // any question.
        if (c.asked > 0)
            messages.AnswerNext(c.answer);
        EXPECT_EQ(importsettings(state, folder.Path(c.file)), ImportOutcome::Unchanged);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(messages.asked.size(), c.asked);
        EXPECT_EQ(Titles(), u"System Registry|Current");
        // The program's data file is written only once the current settings are saved, which
        // neither case reaches.
        EXPECT_FALSE(QFile::exists(state.datafilename));
    }
}

TEST_F(SettingsTransferTest, ImportWhenTheCurrentSettingsCannotBeSaved)
{
    // Dropping settings that could not be written would lose them for good.
    state.datafilename = folder.Path("no/such/folder/backupdata.ini");
    const QString chosen = folder.Path("other.ini");
    WriteBytes(chosen, CrLf({"[Group0]", "Item0=Title: X;"}));
    messages.AnswerNext(true);
    // The user agrees, but saving the current settings fails in a folder that does not exist, so
    // the import stops and the groups stay.
    EXPECT_EQ(importsettings(state, chosen), ImportOutcome::Unchanged);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Error saving backup data")});
    EXPECT_EQ(Titles(), u"System Registry|Current");
}

TEST_F(SettingsTransferTest, ImportOfAFileWithoutGroupsRestoresTheSavedSettings)
{
    const QString noGroups = folder.Path("photo.jpg");
    // Bytes of a file that holds no settings, with a zero byte inside; sizeof minus 1 drops only
    // the terminator, so the bytes after the inner zero are written too.
    static const char kPicture[] = "\xFF\xD8\xFF\xE0\0\x10JFIF not settings at all";
    WriteBytes(noGroups, QByteArray(kPicture, sizeof kPicture - 1));
    const QString unreadable = folder.Path("folder.ini");
    // A folder under a settings file's name, which cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(unreadable));

    struct Case
    {
        QString file;
        QStringList shown;
    };
    const Case cases[] = {
        {noGroups, {QStringLiteral("Could not import backup settings")}},
        {unreadable,
         {QStringLiteral("Cannot load backup groups"), QStringLiteral("Could not import backup settings")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        messages.shown.clear();
        messages.AnswerNext(true);
        // In both cases the current settings were saved first and are read back, so the groups and
        // checks are what they were.
        EXPECT_EQ(importsettings(state, c.file), ImportOutcome::Restored);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Titles(), u"System Registry|Current");
        EXPECT_EQ(state.savedchecks, u"11");
    }
}

TEST_F(SettingsTransferTest, ExportReplacesALargerFileAndKeepsNoCopy)
{
    const QString exportFolder = folder.Path("usb");
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    // Five groups of "Old" titles make the file longer than the text written over it, so anything
    // left over would show after the new end.
    const QString target = exportFolder + QStringLiteral("/Backupdata.ini");
    QByteArray older;
    for (int n = 0; n < 5; ++n)
        older += "[Group" + QByteArray::number(n) + "]\r\nItem0=Title: Old" + QByteArray::number(n) + ";\r\n";
    WriteBytes(target, older);

    messages.AnswerNext(true);
    EXPECT_TRUE(exportsettings(state, exportFolder));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].message, u"File already exists. Overwrite?");
    EXPECT_EQ(messages.asked[0].detail, target);
    EXPECT_EQ(Shown(), QStringList{u"Backup settings have been exported as: \r\r" + target});

    // The whole file equals the settings text, so nothing of the longer old file trails after it.
    EXPECT_EQ(ReadBytes(target), SettingsFileText(state));
    EXPECT_FALSE(ReadBytes(target).contains("Old"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("_bak")));
    // An export touches neither a "_bak" copy beside the target nor the program's own data file.
    EXPECT_FALSE(QFile::exists(state.datafilename));
}

TEST_F(SettingsTransferTest, ExportDeclinedOrFailing)
{
    const QString exportFolder = folder.Path("usb");
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    const QString target = exportFolder + QStringLiteral("/Backupdata.ini");
    WriteBytes(target, "keep me");
    messages.AnswerNext(false);
    // Declining the overwrite returns false, leaves the file as it was and shows nothing.
    EXPECT_FALSE(exportsettings(state, exportFolder));
    EXPECT_EQ(ReadBytes(target), "keep me");
    EXPECT_TRUE(messages.shown.empty());

    // A folder that does not exist cannot be written: false, and the save error is shown.
    EXPECT_FALSE(exportsettings(state, folder.Path("gone")));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Error saving backup data")});
}

} // namespace
} // namespace tessel
