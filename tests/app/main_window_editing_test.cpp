/*
 * Drives the main backup window's group commands end to end: adding, editing, deleting and moving
 * groups, the registry entry, the options dialog, search and locate, accessibility, and running an
 * item from the group editor. Each test builds settings text with Crlf, Group, Settings and
 * ThreeGroups and hands it to a PreparedDataFolder. It then constructs a TForm1 that reads those
 * settings and either works its widgets directly or arms WhenModal callbacks before the command
 * that opens a modal dialog. The fixture's scripted messages and choosers record what was shown or
 * asked and supply queued answers. Checks cover the Rows text view, the form's state, and the
 * saved file.
 */
#include "app/group_list_model.h"
#include "app/main_window.h"

#include "prepared_data_folder.h"

#include "common/program_folders.h"
#include "dialogs/find_form.h"
#include "dialogs/group_editor_form.h"
#include "dialogs/item_editor_form.h"
#include "dialogs/mirror_version_options.h"
#include "dialogs/options_form.h"
#include "dialogs/results_form.h"
#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"
#include "widgets/my_check_list_box.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

// Turns every LF into CRLF so built text matches the saved file byte for byte, as the comparisons
// after the window closes require.
QByteArray Crlf(QByteArray text)
{
    // The argument is taken by value, so replace changes only this copy and returns it.
    return text.replace("\n", "\r\n");
}

using DataFolder = tessel::test::PreparedDataFolder;

// Template for the head of the settings file. %CHECKS% becomes one 0/1 digit per row, the registry
// row first. For example, "010" leaves only Docs checked, which is why Rows reports "Docs [x]" and
// a plain "Photos".
const QByteArray kInterface =
    "[Information]\nProgram=Quorlan's Tessel Backup\nVersion=1.85\n\n[Interface]\n"
    "CheckedGroups=%CHECKS%\nPriority=1\nShowAdvancedOptions=0\nVerboseLogging=0\n"
    "NotifyOnFailure=1\nNotifyOnSuccess=0\nDeletionGuard=50\nLinkUnchangedCopies=1\n"
    "Top=40\nLeft=30\nHeight=640\nWidth=530\n";
// Group0 always holds the single registry record. Its source keeps the -FIXED- prefix in front of
// the path, which the registry test shows surviving an edit.
const QByteArray kRegistry =
    "\n[Group0]\nItem0=Title: System Registry; ExecuteFile: 0; Source: -FIXED-/opt/E/ERUNT.EXE; "
    "Dest: /reg; Enabled: 0; Recurse: 0; KeepPreviousVersions: 1; CopyType: 0; "
    "PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n";

// Builds one [GroupN] section. Item0 is the group's title record, with empty source and dest. Each
// name in items becomes an enabled, recursive record whose source is /s/<name>. For example,
// Group(2, "Photos", {"Camera"}) gives Item0 "Photos" and Item1 "Camera" with Source /s/Camera.
QByteArray Group(int n, const QByteArray &title, const QList<QByteArray> &items)
{
    // The title record always comes first, so groups[g][0].title is the row's text everywhere
    // below.
    QByteArray text = "\n[Group" + QByteArray::number(n) + "]\nItem0=Title: " + title +
                      "; ExecuteFile: 0; Source: ; Dest: ; Enabled: 0; Recurse: 0; KeepPreviousVersions: 0; "
                      "CopyType: 0; PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n";
    // Records are numbered from 1 because Item0 is the title. Docs with three names therefore
    // holds four records, which the tests check with size() == 4.
    for (qsizetype i = 0; i < items.size(); ++i)
        text += "Item" + QByteArray::number(i + 1) + "=Title: " + items[i] + "; ExecuteFile: 0; Source: /s/" +
                items[i] +
                "; Dest: /d; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 1; "
                "PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n";
    return text;
}

// Fills the check digits, then appends the registry section and the given groups. The whole text
// is converted to CRLF in one step.
QByteArray Settings(const QByteArray &checks, const QByteArray &groups)
{
    return Crlf(QByteArray(kInterface).replace("%CHECKS%", checks) + kRegistry + groups);
}

// Three rows including the registry: Docs with Letters, Notes and Mail, and Photos with Camera.
// The default "011" checks both ordinary groups.
QByteArray ThreeGroups(const QByteArray &checks = "011")
{
    return Settings(checks, Group(1, "Docs", {"Letters", "Notes", "Mail"}) + Group(2, "Photos", {"Camera"}));
}

// Renders each list row as its text, with " [x]" appended when the row is checked, so one
// comparison covers order, titles and checks.
QStringList Rows(const TForm1 &form)
{
    QStringList rows;
    for (int row = 0; row < form.groupslb->count(); ++row)
        rows << form.groupslb->lineText(row) + (form.groupslb->isChecked(row) ? " [x]" : "");
    return rows;
}

// Each test gets fresh recorders, so their shown and asked lists start empty. Tests that loop over
// cases clear them by hand between iterations.
class MainWindowEditing : public ::testing::Test
{
protected:
    test::ScriptedMessages messages_;
    test::ScriptedChoosers choosers_;
};

TEST_F(MainWindowEditing, AddFromTheListToTheSavedFile)
{
    // "010" leaves Photos unchecked. The saved check string then grows to "0100" once the new,
    // unchecked group is appended.
    DataFolder folder(ThreeGroups("010"));
    // The prepared folder's own path is an existing directory to use as the item's source, so the
    // run ends with nothing asked.
    const QString source = folder.Path();
    {
        TForm1 form({});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The item editor opens by itself for the new group's first item.
        test::WhenModal<dialogs::Tedititemform>([&source](dialogs::Tedititemform &itemform) {
            QTest::keyClicks(itemform.nameedit, QStringLiteral("Home"));
            // Selecting all makes the second typing replace "Home", leaving the item titled "Home
            // files".
            itemform.nameedit->selectAll();
            QTest::keyClicks(itemform.nameedit, QStringLiteral("Home files"));
            itemform.Edit1->setText(source);
            itemform.Edit2->setText(QStringLiteral("/mnt/backup"));
            // These two clicks show up in the saved line as CopyType: 1 and Recurse: 1.
            itemform.newerrb->click();
            itemform.recursecb->click();
            // Return in the destination edit closes the item editor. The group editor armed just
            // below is then waiting when it opens.
            QTest::keyClick(itemform.Edit2, Qt::Key_Return);
            // Then the group editor: its name, and Ok.
            test::WhenModal<dialogs::Teditform>(
                [](dialogs::Teditform &editor) {
                    editor.nameedit->setText(QStringLiteral("Home"));
                    QTest::keyClick(editor.nameedit, Qt::Key_Return);
                },
                &itemform);
        });
        // The Alt access key only reaches the button if the main window is active, so the test
        // waits for activation first.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
        // An access key presses its button after the button's short press animation.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form.groupslb->count() == 4; }, 5000));
        // The new group is appended last, unchecked, and becomes the current row.
        EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Docs [x]", "Photos", "Home"}));
        EXPECT_EQ(form.groupslb->currentRow(), 3);
        EXPECT_TRUE(messages_.asked.empty());
        form.quitbutton->click();
    }
    // The expected file is the old one plus Group3. Group3 has an empty title record "Home" and
    // one record whose source is the folder path, and the check string is "0100".
    const QByteArray expected =
        Crlf(QByteArray(kInterface).replace("%CHECKS%", "0100") + kRegistry +
             Group(1, "Docs", {"Letters", "Notes", "Mail"}) + Group(2, "Photos", {"Camera"}) +
             "\n[Group3]\nItem0=Title: Home; ExecuteFile: 0; Source: ; Dest: ; Enabled: 0; Recurse: 0; "
             "KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: "
             "0;\nItem1=Title: Home files; "
             "ExecuteFile: 0; "
             "Source: " +
             source.toUtf8() +
             "; Dest: /mnt/backup; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 1; "
             "PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n");
    // Comparing as std::string lets a failure print both texts in readable form.
    EXPECT_EQ(folder.Saved().toStdString(), expected.toStdString());
}

TEST_F(MainWindowEditing, EditKeepsTheRowCheckAndCancelChangesNothing)
{
    // The default checks "011" mark Docs and Photos, and editing Docs must keep its check.
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    form.show();
    form.groupslb->setCurrentRow(1);
    // WhenModal is armed before the click because the editor runs modally and the click returns
    // only after it closes.
    test::WhenModal<dialogs::Teditform>([](dialogs::Teditform &editor) {
        EXPECT_EQ(editor.nameedit->text(), u"Docs");
        EXPECT_EQ(editor.itemslb->count(), 3);
        editor.nameedit->setText(QStringLiteral("Documents"));
        // The editor lists items without the title record, so its row 1 is Notes, which is docs[2]
        // in the state.
        editor.itemslb->setChecked(1, false);
        editor.okbutton->click();
    });
    // Ok writes the new title into docs[0] and the cleared enabled flag into docs[2], while Mail
    // at docs[3] stays enabled.
    form.editbutton->click();
    EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Documents [x]", "Photos [x]"}));
    const tbackupgroup &docs = form.state().groups[1];
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0].title, u"Documents");
    EXPECT_FALSE(docs[2].itemenabled);
    EXPECT_TRUE(docs[3].itemenabled);

    // Snapshot of Docs after the first edit, to prove that the cancelled second edit changes
    // nothing.
    const tbackupgroup before = docs;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    bool opened = false;
    test::WhenModal<dialogs::Teditform>([&opened](dialogs::Teditform &editor) {
        opened = true;
        editor.nameedit->setText(QStringLiteral("Never"));
        // The item move happens only in the editor's working copy. Escape then discards it
        // together with the rename.
        editor.downbutton->click();
        QTest::keyClick(editor.itemslb, Qt::Key_Escape);
    });
    // A double click on the row edits it too.
    emit form.groupslb->doubleClicked(form.groupslb->model()->index(1, 0));
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.state().groups[1], before);
    EXPECT_EQ(form.groupslb->lineText(1), u"Documents");
}

// Deleting the registry row is refused with a message. Deleting any other row asks first. The
// selection stays on the same row number, or moves to the new last row when the last row went.
TEST_F(MainWindowEditing, DeleteAsksAndSelectsTheSameOrLastRow)
{
    struct Case
    {
        int selected;
        bool yes;
        QStringList rows;
        int selectedAfter;
        const char *message;
    };
    // For example, deleting Photos at row 2 leaves two rows, so the selection moves to row 1.
    // Deleting Docs at row 1 leaves Photos at row 1.
    const Case cases[] = {
        {0,
         true,
         {"System Registry", "Docs [x]", "Photos [x]"},
         0,
         "Sorry, you cannot delete the Registry entry."},
        {1, false, {"System Registry", "Docs [x]", "Photos [x]"}, 1, ""},
        {1, true, {"System Registry", "Photos [x]"}, 1, ""},
        {2, true, {"System Registry", "Docs [x]"}, 1, ""},
    };
    for (const Case &c : cases) {
        DataFolder folder(ThreeGroups());
        TForm1 form({});
        form.groupslb->setCurrentRow(c.selected);
        // The fixture lives across iterations, so earlier shown messages are dropped before each
        // case.
        messages_.shown.clear();
        // Only ordinary rows ask a question. An answer queued for the registry case would go
        // unused.
        if (c.selected != 0)
            messages_.AnswerNext(c.yes);
        form.deletebutton->click();
        EXPECT_EQ(Rows(form), c.rows) << c.selected;
        // groupcount counts the registry row too, so it matches the number of list rows.
        EXPECT_EQ(form.state().groupcount, c.rows.size());
        EXPECT_EQ(form.groupslb->currentRow(), c.selectedAfter);
        EXPECT_EQ(messages_.shown.empty() ? QString() : messages_.shown[0].message,
                  QString::fromUtf8(c.message));
        // After any deletion, the state's groups must still follow the list's row order.
        for (int g = 0; g < form.groupslb->count(); ++g)
            EXPECT_EQ(form.state().groups[static_cast<std::size_t>(g)][0].title, form.groupslb->lineText(g));
    }
    // Deleting the only ordinary group leaves the registry entry selected.
    DataFolder folder(Settings("01", Group(1, "Only", {})));
    TForm1 form({});
    form.groupslb->setCurrentRow(1);
    messages_.AnswerNext(true);
    // The group menu is shown before its Delete action is triggered, the way the action is reached
    // from the menu.
    form.menus().PopupMenu1->show();
    form.menus().deletegroupitem->trigger();
    EXPECT_EQ(Rows(form), (QStringList{"System Registry"}));
    EXPECT_EQ(form.groupslb->currentRow(), 0);
    // The question is the last one recorded, after any left over from the loop above.
    EXPECT_EQ(messages_.asked.back().message, u"Are you sure you want to delete this backup group?");
}

// Moving a group swaps it with its neighbour and the selection follows it. A move at the bottom
// does nothing. A move into or out of row 0 is refused by text in a label, not by a dialog.
TEST_F(MainWindowEditing, ArrowsMoveGroupsButNeverPastTheRegistryEntry)
{
    struct Case
    {
        int selected;
        bool up;
        QStringList rows;
        int selectedAfter;
        const char *itemlabel;
        const char *numfileslabel;
    };
    const QString refusal = QStringLiteral("Sorry, you may not move the Registry entry");
    // Moving row 1 up reports the refusal in numfileslabel, while moving row 0 down reports it in
    // itemlabel. Moving the last row down changes nothing and shows no text.
    const Case cases[] = {
        {1, false, {"System Registry", "Photos", "Docs [x]"}, 2, "", ""},
        {2, true, {"System Registry", "Photos", "Docs [x]"}, 1, "", ""},
        {2, false, {"System Registry", "Docs [x]", "Photos"}, 2, "", ""},
        {1,
         true,
         {"System Registry", "Docs [x]", "Photos"},
         1,
         "",
         "Sorry, you may not move the Registry entry"},
        {0,
         false,
         {"System Registry", "Docs [x]", "Photos"},
         0,
         "Sorry, you may not move the Registry entry",
         ""},
    };
    for (const Case &c : cases) {
        // With only Docs checked, the rows show that the check travels with its group when it
        // moves.
        DataFolder folder(ThreeGroups("010"));
        TForm1 form({});
        form.groupslb->setCurrentRow(c.selected);
        (c.up ? form.UpDown1Up : form.UpDown1Down)->click();
        EXPECT_EQ(Rows(form), c.rows) << c.selected << c.up;
        EXPECT_EQ(form.groupslb->currentRow(), c.selectedAfter);
        EXPECT_EQ(form.itemlabel->text(), QString::fromUtf8(c.itemlabel));
        EXPECT_EQ(form.numfileslabel->text(), QString::fromUtf8(c.numfileslabel));
        // The state's groups are reordered together with the list rows.
        for (int g = 0; g < form.groupslb->count(); ++g)
            EXPECT_EQ(form.state().groups[static_cast<std::size_t>(g)][0].title, form.groupslb->lineText(g));
    }
}

TEST_F(MainWindowEditing, EveryGroupChangingCommandOnlyBeepsDuringARun)
{
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    form.show();
    form.groupslb->setCurrentRow(1);
    const QStringList before = Rows(form);
    // Setting the run flag directly puts the form into its running state without starting a
    // backup.
    form.runstate().backingup = true;
    form.addbutton->click();
    form.editbutton->click();
    form.menus().Editbackupgroup1->trigger();
    form.deletebutton->click();
    form.UpDown1Up->click();
    form.UpDown1Down->click();
    form.menus().Importsettings1->trigger();
    form.groupslb->setCurrentRow(0);
    form.editbutton->click(); // the registry entry
    form.runstate().backingup = false;
    // One beep for each of the eight commands from the Add click through the registry edit.
    // Nothing is asked, nothing is chosen, and no row changes.
    EXPECT_EQ(form.runView().BeepCount(), 8);
    EXPECT_EQ(Rows(form), before);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_TRUE(choosers_.requests.empty());
}

// With a group open in the editor, every command of the main window that would change the groups
// only beeps, however it is reached; the editor's Ok then writes into the group it was opened on.
TEST_F(MainWindowEditing, CommandsBehindAnOpenEditorOnlyBeepAndOkWritesItsOwnGroup)
{
    struct Case
    {
        const char *what;
        std::function<void(TForm1 &)> command;
    };
    const Case cases[] = {
        {"Delete", [](TForm1 &form) { test::PressAsAssistiveTool(form.deletebutton); }},
        {"Move backup group down", [](TForm1 &form) { test::PressAsAssistiveTool(form.UpDown1Down); }},
        {"Move backup group up", [](TForm1 &form) { test::PressAsAssistiveTool(form.UpDown1Up); }},
        {"Add", [](TForm1 &form) { test::PressAsAssistiveTool(form.addbutton); }},
        {"Edit", [](TForm1 &form) { test::PressAsAssistiveTool(form.editbutton); }},
        {"Backup", [](TForm1 &form) { test::PressAsAssistiveTool(form.backupbutton); }},
        {"Quit", [](TForm1 &form) { test::PressAsAssistiveTool(form.quitbutton); }},
        {"Import settings", [](TForm1 &form) { form.menus().Importsettings1->trigger(); }},
        {"the group menu's Delete", [](TForm1 &form) { form.menus().deletegroupitem->trigger(); }},
        {"Run this backup group now", [](TForm1 &form) { form.menus().Runthisbackupgroupnow1->trigger(); }},
    };
    for (const Case &c : cases) {
        // Labels any failure inside this iteration with the command's name.
        SCOPED_TRACE(c.what);
        DataFolder folder(ThreeGroups());
        TForm1 form({});
        form.show();
        form.groupslb->setCurrentRow(1);
        const QStringList before = Rows(form);
        bool closed = false;
        // The callback runs while the editor is modal, so every command here is issued behind it.
        test::WhenModal<dialogs::Teditform>([&](dialogs::Teditform &editor) {
            const int beeps = form.runView().BeepCount();
            messages_.AnswerNext(true); // a question asked all the same would be answered Yes
            c.command(form);
            // Lets events run until exactly one more beep arrives, up to 3000 ms, since the press
            // may be delivered later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.runView().BeepCount() == beeps + 1; }, 3000));
            EXPECT_EQ(Rows(form), before);
            EXPECT_TRUE(form.isVisible());
            // The command must neither close nor replace the editor; it stays the active modal
            // widget.
            EXPECT_EQ(QApplication::activeModalWidget(), &editor);
            editor.nameedit->setText(QStringLiteral("Documents"));
            // The editor was opened on row 1, so its Ok renames Docs there. Photos and Docs' four
            // records are untouched.
            test::PressAsAssistiveTool(editor.okbutton);
            closed = QTest::qWaitFor([&] { return !editor.isVisible(); }, 3000);
        });
        form.editbutton->click();
        EXPECT_TRUE(closed);
        // No question was asked, so the Yes queued inside the callback was never used.
        EXPECT_TRUE(messages_.asked.empty());
        EXPECT_TRUE(choosers_.requests.empty());
        EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Documents [x]", "Photos [x]"}));
        EXPECT_EQ(form.state().groups[1].size(), 4u);
        EXPECT_EQ(form.state().groups[2][0].title, u"Photos");
        // Cleared because the fixture's recorders persist from one case to the next.
        messages_.asked.clear();
    }
}

// An editor's result is committed to the group it was opened on, found again by its key wherever it
// stands by then; a group that is gone gets the edit as a new group rather than losing it.
TEST_F(MainWindowEditing, AnEditGoesBackToItsOwnGroupWhereverItStands)
{
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    // Each group row has a nonzero key that is the same on every read and differs between groups.
    const quint64 docs = form.groupList().KeyOfRow(1);
    ASSERT_NE(docs, 0u);
    EXPECT_EQ(form.groupList().KeyOfRow(1), docs);
    EXPECT_NE(form.groupList().KeyOfRow(2), docs);
    form.groupslb->setCurrentRow(1);
    // Moving Docs down puts it at row 2, and RowOfKey follows the move.
    form.UpDown1Down->click();
    ASSERT_EQ(form.groupList().RowOfKey(docs), 2);

    titemrecord title;
    title.title = QStringLiteral("Docs edited");
    // The commit finds Docs by its key at row 2 and replaces the whole group with the single
    // record given. That is why the group's size is 1 and Photos at row 1 is untouched.
    form.CommitEditedGroup(docs, {title});
    EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Photos [x]", "Docs edited [x]"}));
    EXPECT_EQ(form.state().groups[2].size(), 1u);
    EXPECT_EQ(form.state().groups[1][0].title, u"Photos");

    messages_.AnswerNext(true);
    // Once the group is deleted, its key maps to -1.
    form.deletebutton->click(); // Docs edited, the selected row
    ASSERT_EQ(form.groupList().RowOfKey(docs), -1);
    title.title = QStringLiteral("Docs again");
    // A commit to a missing key appends a new, unchecked group and shows one message instead of
    // dropping the edit.
    form.CommitEditedGroup(docs, {title});
    EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Photos [x]", "Docs again"}));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].message, u"The backup group you edited no longer exists. Your changes have "
                                          "been kept as a new group at the end of the list.");
}

TEST_F(MainWindowEditing, HundredGroupsRefuseAddButStillEdit)
{
    QByteArray groups;
    // Groups 1 to 99 plus the registry make 100 rows, the count at which Add is refused.
    for (int g = 1; g < 100; ++g)
        groups += Group(g, "G" + QByteArray::number(g), {});
    DataFolder folder(Settings("", groups));
    TForm1 form({});
    ASSERT_EQ(form.state().groupcount, 100);
    // Add only shows a message, while editing the last row, 99, still opens the editor.
    form.addbutton->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].message, u"Sorry, cannot add any more groups.\r\rAdd more entries.");
    bool opened = false;
    test::WhenModal<dialogs::Teditform>([&opened](dialogs::Teditform &editor) {
        opened = true;
        editor.cancelbutton->click();
    });
    form.groupslb->setCurrentRow(99);
    form.editbutton->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.state().groupcount, 100);
}

TEST_F(MainWindowEditing, RegistryEntryIsEditedInTheItemEditorsRegistryMode)
{
    // All rows are unchecked, so the check that appears on row 0 later comes from enabling the
    // entry.
    DataFolder folder(ThreeGroups("000"));
    TForm1 form({});
    form.show();
    form.groupslb->setCurrentRow(0);
    // Row 0 opens the item editor in registry mode instead of the group editor, with a read-only
    // name. The source is shown without its -FIXED- prefix.
    test::WhenModal<dialogs::Tedititemform>([](dialogs::Tedititemform &itemform) {
        EXPECT_TRUE(itemform.registrymode());
        EXPECT_EQ(itemform.nameedit->text(), u"System Registry");
        EXPECT_TRUE(itemform.nameedit->isReadOnly());
        EXPECT_EQ(itemform.Edit1->text(), u"/opt/E/ERUNT.EXE");
        EXPECT_EQ(itemform.Edit2->text(), u"/reg");
        EXPECT_FALSE(itemform.enabledcb->isChecked());
        // Pins the dialog height and the positions of Ok and the enabled box in registry mode.
        EXPECT_EQ(itemform.height(), 380);
        EXPECT_EQ(itemform.okbutton->y(), 275);
        EXPECT_EQ(itemform.enabledcb->y(), 300);
        // The trailing space in the source is kept as typed, while the spaces around the
        // destination are trimmed on save.
        itemform.Edit1->setText(QStringLiteral("/opt/ERUNT/ERUNT.EXE "));
        itemform.Edit2->setText(QStringLiteral("  /backup/registry "));
        itemform.enabledcb->setChecked(true);
        itemform.okbutton->click();
    });
    // ERUNT is not installed here: Ok asks once about it.
    messages_.AnswerNext(true);
    form.editbutton->click();
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_EQ(messages_.asked[0].message,
              u"The file to execute does not exist.\r\rAre you sure you want to proceed?");
    const titemrecord &entry = form.state().groups[0][0];
    // The -FIXED- prefix is put back in front of the edited path. The same path, without the
    // prefix, is stored in eruntlocation.
    EXPECT_EQ(entry.source, u"-FIXED-/opt/ERUNT/ERUNT.EXE ");
    EXPECT_EQ(entry.dest, u"/backup/registry");
    EXPECT_TRUE(entry.itemenabled);
    // Keeping previous versions stays on, as in the loaded registry record.
    EXPECT_TRUE(entry.keeppreviousversions);
    EXPECT_TRUE(form.groupslb->isChecked(0));
    EXPECT_EQ(form.state().eruntlocation, u"/opt/ERUNT/ERUNT.EXE ");
    EXPECT_TRUE(form.state().IsRegistryEntry(0));

    // Cancel leaves the entry alone.
    const titemrecord before = entry;
    test::WhenModal<dialogs::Tedititemform>([](dialogs::Tedititemform &itemform) {
        itemform.Edit2->setText(QStringLiteral("/elsewhere"));
        itemform.cancelbutton->click();
    });
    // With row 0 still selected, the menu's edit action opens the same registry-mode editor.
    form.menus().Editbackupgroup1->trigger();
    EXPECT_EQ(form.state().groups[0][0], before);
}

TEST_F(MainWindowEditing, OptionsWindowChangesTheFlagsOnlyOnOk)
{
    DataFolder folder(ThreeGroups());
    // Held in a unique_ptr so the window can be destroyed before the saved file is read. The
    // folder, declared first, outlives it.
    auto window = std::make_unique<TForm1>(QStringList());
    TForm1 &form = *window;
    QStringList tools;
    // Separators are rendered as "-" to compare the Tools menu's layout.
    for (const QAction *action : form.menus().ools1->actions())
        tools << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(tools, (QStringList{"Options", "-", "Export settings", "Import settings"}));
    struct Case
    {
        bool ok;
        int percent; // typed in once the guard's box is clicked, 0 for none
        bool advanced;
        bool verbose;
        bool notify;  // told of failures
        bool success; // and of successes
        int guard;
        bool link;
    };
    // The cases run in order on one window, so each starts from the flags the one before left. The
    // loaded values are advanced 0, verbose 0, failure 1, success 0, guard 50 and link 1. The
    // second case toggles these to 1, 1, 0 and success 1, with the guard off (0) and link 0. The
    // fourth case toggles them back and sets the guard to 30.
    for (const Case c :
         {Case{false, 0, false, false, true, false, 50, true},
          Case{true, 0, true, true, false, true, 0, false}, Case{false, 0, true, true, false, true, 0, false},
          Case{true, 30, false, false, true, true, 30, true}}) {
        // c is captured by copy because the callback runs later, from the event loop.
        test::WhenModal<dialogs::Toptionsform>([c](dialogs::Toptionsform &options) {
            EXPECT_EQ(options.windowTitle(), u"Options");
            // The success box is enabled only while the failure box is checked, both before and
            // after the clicks.
            EXPECT_EQ(options.Notifysuccesscb->isEnabled(), options.Notifyfailurecb->isChecked());
            options.Showadvancedoptionscb->click();
            options.Verboseloggingcb->click();
            options.Notifysuccesscb->setChecked(true);
            options.Notifyfailurecb->click();
            EXPECT_EQ(options.Notifysuccesscb->isEnabled(), options.Notifyfailurecb->isChecked());
            // Clicking the guard box toggles it. When it ends up on, the spin box value is the
            // percent kept; when it ends up off, 0 is kept.
            options.mirrorversionoptions->guardcb->click();
            if (c.percent)
                options.mirrorversionoptions->guardpercent->setValue(c.percent);
            options.mirrorversionoptions->linkcb->click();
            (c.ok ? options.okbutton : options.cancelbutton)->click();
        });
        form.menus().Options1->trigger();
        EXPECT_EQ(form.state().showadvancedoptions, c.advanced);
        EXPECT_EQ(form.state().verboselogging, c.verbose);
        EXPECT_EQ(form.state().notifyonfailure, c.notify);
        EXPECT_EQ(form.state().notifyonsuccess, c.success);
        EXPECT_EQ(form.state().deletionguardpercent, c.guard);
        EXPECT_EQ(form.state().linkunchangedcopies, c.link);
    }
    window.reset(); // the settings are written when the window goes
    // The saved text reflects the last confirmed case, the fourth one.
    EXPECT_TRUE(folder.Saved().contains(
        "ShowAdvancedOptions=0\r\nVerboseLogging=0\r\nNotifyOnFailure=1\r\nNotifyOnSuccess=1\r\n"));
    EXPECT_TRUE(folder.Saved().contains("DeletionGuard=30\r\nLinkUnchangedCopies=1\r\n"));
}

TEST_F(MainWindowEditing, ControlsCanBeReachedAndReadOut)
{
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    form.show();
    // Every control has an accessible name, and no two share one.
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());
    EXPECT_EQ(test::SameNamedControls(&form), QStringList());
    EXPECT_EQ(form.groupslb->accessibleName(), u"Backup groups");
    // The names follow the captions: a run turns Quit into Stop, and Pause into Resume.
    const auto spoken = [](QWidget *button) {
        return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    };
    EXPECT_EQ(spoken(form.quitbutton), u"Quit");
    // The accessible name follows the caption with its access-key ampersand removed.
    form.runView().SetQuitCaption(QStringLiteral("&Stop"));
    EXPECT_EQ(spoken(form.quitbutton), u"Stop");
    form.runView().SetQuitCaption(QStringLiteral("&Quit"));
    form.pausebutton->setText(QStringLiteral("&Resume"));
    EXPECT_EQ(spoken(form.pausebutton), u"Resume");
    form.pausebutton->setText(QStringLiteral("&Pause"));
    // Follows focus nine steps from the group list and expects the buttons in this order.
    const QList<QWidget *> order = test::TabOrder(form.groupslb, 9);
    const QList<QWidget *> expected = {form.groupslb,     form.addbutton, form.editbutton,
                                       form.deletebutton, form.searchbtn, form.backupbutton,
                                       form.quitbutton,   form.UpDown1Up, form.UpDown1Down};
    EXPECT_EQ(order, expected);
    QStringList menu;
    for (const QAction *action : form.menus().PopupMenu1->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The menu key opens the group menu for the selected row.
    form.groupslb->setCurrentRow(1);
    // A keyboard context-menu event, like the menu key, opens the group menu for the current row.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                   form.groupslb->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(form.groupslb, &fromKeyboard);
    EXPECT_TRUE(form.menus().PopupMenu1->isVisible());
    EXPECT_TRUE(form.menus().Runthisbackupgroupnowwithsynch1->isVisible());
    form.menus().PopupMenu1->hide();
    EXPECT_EQ(menu,
              (QStringList{"Edit backup group", "-", "Run this backup group now", "Preview this backup group",
                           "-", "Run this backup group now, with synchronizing", "-",
                           "Run this backup group now, with timestamp and plain copy", "-",
                           "Schedule this backup group\u2026", "-", "Delete"}));
}

// The line a search located is selected in the edit it opened, and in no later one.
TEST_F(MainWindowEditing, PendingItemSelectionIsUsedOnce)
{
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    // Record index 3 is Mail. The editor skips the title record, so it selects row 2 on the first
    // edit only.
    form.initedititem = 3;
    std::vector<int> selected;
    for (int group : {1, 1, 2}) {
        form.groupslb->setCurrentRow(group);
        test::WhenModal<dialogs::Teditform>([&selected](dialogs::Teditform &editor) {
            selected.push_back(editor.itemslb->currentRow());
            editor.cancelbutton->click();
        });
        form.editbutton->click();
        // The pending selection is consumed by the first edit. Later edits, even of the same
        // group, select row 0.
        EXPECT_EQ(form.initedititem, -1);
    }
    EXPECT_EQ(selected, (std::vector<int>{2, 0, 0}));
}

TEST_F(MainWindowEditing, SearchAndLocateOpenTheEditorOnTheItemsLine)
{
    DataFolder folder(ThreeGroups());
    TForm1 form({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.initedititem = 2;
    // Opening the find window clears any pending item selection.
    form.searchbtn->click();
    dialogs::Tfindform &find = *form.findform;
    ASSERT_TRUE(find.isVisible());
    EXPECT_EQ(form.initedititem, -1);
    // The find window is placed just right of the main window's frame, unless that would cross the
    // screen's right edge. In that case it is placed flush with that edge.
    EXPECT_EQ(find.x(), form.frameGeometry().right() + 1 <
                                form.screen()->geometry().width() - find.frameGeometry().width()
                            ? form.frameGeometry().right() + 1
                            : form.screen()->geometry().width() - find.frameGeometry().width());
    // Its top edge is 100 pixels below the main window's.
    EXPECT_EQ(find.y(), form.y() + 100);

    // The surrounding spaces and the letter case are ignored, so " mail " still matches Mail.
    find.finded->setText(QStringLiteral(" mail "));
    QTest::keyClick(find.finded, Qt::Key_Return);
    ASSERT_EQ(find.ListBox1->count(), 1);
    EXPECT_EQ(find.ListBox1->item(0)->text(), u"Docs  |  Mail [Item]");
    EXPECT_EQ(find.statuspanel->text(), u" 1 match");

    int selected = -1;
    test::WhenModal<dialogs::Teditform>([&selected](dialogs::Teditform &editor) {
        selected = editor.itemslb->currentRow();
        editor.cancelbutton->click();
    });
    // Locate hides the find window, selects Docs and opens its editor with Mail, record 3, on row
    // 2.
    find.locatebtn->click();
    EXPECT_FALSE(find.isVisible());
    EXPECT_EQ(form.groupslb->currentRow(), 1);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(form.initedititem, -1);

    // A group match selects the group and opens nothing.
    form.searchbtn->click();
    find.finded->setText(QStringLiteral("PHOTO"));
    find.searchbtn->click();
    ASSERT_EQ(find.ListBox1->count(), 1);
    EXPECT_EQ(find.ListBox1->item(0)->text(), u"Photos [Group]");
    find.locatebtn->click();
    EXPECT_EQ(form.groupslb->currentRow(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A match whose group was deleted since the search goes nowhere.
    form.searchbtn->click();
    find.finded->setText(QStringLiteral("camera"));
    find.searchbtn->click();
    // The previous Locate left Photos selected, so this deletes the group that the camera match
    // belongs to.
    messages_.AnswerNext(true);
    form.deletebutton->click();
    ASSERT_EQ(form.state().groupcount, 2);
    find.locatebtn->click();
    // The selection moved to row 1 when Photos was deleted, and Locate leaves it there.
    EXPECT_EQ(form.groupslb->currentRow(), 1);
}

// After a search the groups may move, go or change: Locate goes to the item that was listed, wherever
// it stands now, or nowhere.
TEST_F(MainWindowEditing, LocateFindsTheListedItemOrNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(TForm1 &)> change;
        int group; // the row Locate selects, -1: nothing happens
        int line;  // the editor's selected line
    };
    // As the cases show, Locate still finds the match after its group moves, after the item moves
    // within the group, or after the item is switched off. It finds nothing once the group is
    // deleted or the item is renamed.
    const Case cases[] = {
        {"nothing changed", [](TForm1 &) {}, 1, 2},
        {"its group moved down",
         [](TForm1 &form) {
             form.groupslb->setCurrentRow(1);
             form.UpDown1Down->click();
         },
         2, 2},
        {"its group deleted",
         [this](TForm1 &form) {
             form.groupslb->setCurrentRow(1);
             messages_.AnswerNext(true);
             form.deletebutton->click();
         },
         -1, -1},
        {"the item moved up in its group",
         [](TForm1 &form) { std::swap(form.state().groups[1][2], form.state().groups[1][3]); }, 1, 1},
        {"the item switched off", [](TForm1 &form) { form.state().groups[1][3].itemenabled = false; }, 1, 2},
        {"the item renamed", [](TForm1 &form) { form.state().groups[1][3].title = QStringLiteral("Post"); },
         -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DataFolder folder(ThreeGroups());
        TForm1 form({});
        form.show();
        form.searchbtn->click();
        dialogs::Tfindform &find = *form.findform;
        find.finded->setText(QStringLiteral("mail"));
        find.searchbtn->click();
        ASSERT_EQ(find.ListBox1->count(), 1);
        c.change(form);
        // Row 0 is selected first, so a Locate that finds nothing is seen as the selection staying
        // at 0.
        form.groupslb->setCurrentRow(0);
        int selected = -1;
        bool opened = false;
        const QPointer<QTimer> waiting = test::WhenModal<dialogs::Teditform>([&](dialogs::Teditform &editor) {
            opened = true;
            selected = editor.itemslb->currentRow();
            EXPECT_EQ(editor.nameedit->text(), u"Docs");
            editor.cancelbutton->click();
        });
        find.locatebtn->click();
        // Removes the armed callback when no editor came, so it cannot fire in a later case.
        // Deleting a null pointer does nothing.
        delete waiting.data(); // no editor is coming when nothing was found
        EXPECT_EQ(opened, c.group >= 0);
        EXPECT_EQ(form.groupslb->currentRow(), c.group >= 0 ? c.group : 0);
        EXPECT_EQ(selected, c.line);
    }
}

TEST_F(MainWindowEditing, ItemRunFromTheEditorCopiesAndUsesUpPropagateOnce)
{
    // A temporary tree with src/a.txt gives the item a real folder to copy.
    QTemporaryDir tree;
    QDir().mkpath(tree.filePath(QStringLiteral("src")));
    QFile file(tree.filePath(QStringLiteral("src/a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("content");
    file.close();
    // The item propagates deletions, which a run from the editor uses up, resetting it to
    // nopropagate.
    const QByteArray item = "Item1=Title: Run me; ExecuteFile: 0; Source: " + tree.filePath("src").toUtf8() +
                            "; Dest: " + tree.filePath("dst").toUtf8() +
                            "; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; "
                            "PropagateDeletions: 1; KeepAtMost: 0; ThinOutCopies: 0;\n";
    DataFolder folder(Settings("00", Group(1, "Runs", {}) + item));
    TForm1 form({});
    form.show();
    form.groupslb->setCurrentRow(1);

    bool resultsShown = false;
    bool stopShownDuringRun = false;
    test::WhenModal<dialogs::Teditform>([&](dialogs::Teditform &editor) {
        // Armed inside the editor callback because the results window appears during the item run.
        // While it is up, the stop button is visible and an item is running.
        test::WhenModal<dialogs::Tresultsform>([&](dialogs::Tresultsform &results) {
            resultsShown = true;
            stopShownDuringRun = editor.stopbutton->isVisible() && editor.RunningItem();
            results.accept();
        });
        editor.itemslb->setCurrentRow(0);
        editor.Runthisbackupitemnow1->trigger();
        // After the run, the stop button is hidden and the working copy already has propagation
        // turned off.
        EXPECT_FALSE(editor.stopbutton->isVisible());
        EXPECT_EQ(editor.workingitems()[0].propagatedeletions, nopropagate);
        // Ok commits the working copy, so the reset reaches the form's state as well.
        editor.okbutton->click();
    });
    form.editbutton->click();
    EXPECT_TRUE(resultsShown);
    EXPECT_TRUE(stopShownDuringRun);
    // A folder is copied into a folder of its own name inside the destination.
    EXPECT_TRUE(QFile::exists(tree.filePath(QStringLiteral("dst/src/a.txt"))));
    // A run started from the editor leaves the main window's run flag cleared.
    EXPECT_FALSE(form.runstate().backingup);
    EXPECT_EQ(form.state().groups[1][1].propagatedeletions, nopropagate);
}

} // namespace
} // namespace tessel::app
