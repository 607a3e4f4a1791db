/*
 * Drives the backup group editor through a fixture that fills a ProgramState with a registry entry
 * at group 0, a four-record group at 1 and a one-record group at 2. In each group the first record
 * holds the group's name and the rest are its items. Each test builds a Teditform from Context,
 * which hands it the state, a run state and callbacks that count beeps and record item runs.
 * Dialogs the editor opens are answered by WhenModal handlers or by answers queued in
 * ScriptedMessages. The tests then read the list lines, the working items, the state's groups and
 * the recorded messages.
 */
#include "dialogs/group_editor_form.h"

#include "common/program_folders.h"
#include "config/item_line_text.h"
#include "dialogs/item_columns_delegate.h"
#include "dialogs/item_editor_form.h"
#include "dialogs/move_form.h"
#include "dialogs/results_form.h"
#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"
#include "widgets/my_check_list_box.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace tessel::dialogs {
namespace {

// Builds an enabled, recursive item whose source is /src/<title> and whose destination is /dst.
// Its list line therefore reads "n. <title>,  /src/<title>,  /dst".
titemrecord Item(const QString &title, bool enabled = true, tpropagate propagate = nopropagate)
{
    titemrecord item;
    item.title = title;
    item.source = QStringLiteral("/src/") + title;
    item.dest = QStringLiteral("/dst");
    item.itemenabled = enabled;
    item.recurse = true;
    item.propagatedeletions = propagate;
    return item;
}

class GroupEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The temporary folder serves as the documents folder and as the registry entry's path.
        // That entry takes group 0, so the groups added next land at 1 and 2.
        state_.documentsfolder = folder_.path();
        state_.addregistryentry(QString(), folder_.path());
        // "Docs Group" is the group's name record. Letters, Photos (unchecked) and Music are its
        // three items.
        AddGroup({Item("Docs Group"), Item("Letters"), Item("Photos", false), Item("Music")});
        AddGroup({Item("Other")});
    }
    void AddGroup(const tbackupgroup &group)
    {
        // The group is written at index groupcount before the count grows, so groups are appended
        // in call order.
        state_.groups[static_cast<std::size_t>(state_.groupcount)] = group;
        ++state_.groupcount;
    }
    // editedgroup is the index of the group under edit, 1 unless a test says otherwise. runitem
    // records each run and then calls duringrun_, so a test can press controls while the editor is
    // waiting on a run.
    GroupEditorContext Context(bool existing, int edited = 1)
    {
        GroupEditorContext context;
        context.state = &state_;
        context.run = &run_;
        context.editingexistinggroup = existing;
        context.editedgroup = edited;
        context.beep = [this] { ++beeps_; };
        context.runitem = [this](titemrecord &item, bool propagate, bool timestamp) {
            runs_.push_back({item.title, propagate, timestamp});
            if (duringrun_)
                duringrun_();
        };
        return context;
    }
    // An editor showing group 1 (Letters, Photos unchecked, Music).
    std::unique_ptr<Teditform> Existing()
    {
        auto form = std::make_unique<Teditform>(Context(true));
        form->ShowGroup(state_.groups[1]);
        form->show();
        return form;
    }
    // Each list line as shown, with " [off]" added for an unchecked line, so the order and the
    // check marks compare in one list.
    QStringList Lines(const Teditform &form) const
    {
        QStringList lines;
        for (int row = 0; row < form.itemslb->count(); ++row)
            lines << form.itemslb->lineText(row) + (form.itemslb->isChecked(row) ? "" : " [off]");
        return lines;
    }
    QStringList Titles(const tbackupgroup &items) const
    {
        QStringList titles;
        for (const titemrecord &item : items)
            titles << item.title;
        return titles;
    }

    // One recorded run: the item's title and the two flags runitem received. The defaulted == lets
    // a whole vector of runs be compared.
    struct Run
    {
        QString title;
        bool propagate;
        bool timestamp;
        friend bool operator==(const Run &, const Run &) = default;
    };

    QTemporaryDir folder_;
    ProgramState state_;
    engine::RunState run_;
    int beeps_ = 0;
    std::vector<Run> runs_;
    std::function<void()> duringrun_;
    test::ScriptedMessages messages_;
    test::ScriptedChoosers choosers_;
};

TEST_F(GroupEditor, ShowsTheGroupInThreeColumnsWithReadableControls)
{
    auto form = Existing();
    EXPECT_EQ(form->windowTitle(), u"Editing backup group");
    EXPECT_EQ(form->nameedit->text(), u"Docs Group");
    EXPECT_EQ(Lines(*form),
              (QStringList{"1. Letters,  /src/Letters,  /dst", "2. Photos,  /src/Photos,  /dst [off]",
                           "3. Music,  /src/Music,  /dst"}));
    EXPECT_EQ(form->itemslb->currentRow(), 0);
    // The fixed line height of the item list, in pixels.
    EXPECT_EQ(form->itemslb->itemHeight(), 19);
    // The list takes the window's font, also the size its caller gives the window afterwards.
    SetWindowFontSize(form.get(), 14);
    EXPECT_EQ(form->itemslb->font().pointSize(), 14);
    EXPECT_FALSE(form->stopbutton->isVisible());
    EXPECT_FALSE(form->pausebutton->isVisible());
    EXPECT_FALSE(form->Backuptoarchive1->isVisible());
    EXPECT_EQ(test::UnnamedControls(form.get()), QStringList());
    EXPECT_EQ(form->nameedit->accessibleName(), u"Backup group name");
    EXPECT_EQ(form->itemslb->accessibleName(), u"Items in this group");
    EXPECT_EQ(form->upbutton->accessibleName(), u"Move item up");
    EXPECT_EQ(test::SameNamedControls(form.get()), QStringList());
    // "-C-" says nothing read out; a name that follows the caption does (Pause becomes Resume in a run).
    QAccessibleInterface *copySync = QAccessible::queryAccessibleInterface(form->copysyncsettingsbutton);
    EXPECT_EQ(copySync->text(QAccessible::Name), u"Copy the first item's propagation setting");
    form->pausebutton->setText(QStringLiteral("&Resume"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->pausebutton)->text(QAccessible::Name), u"Resume");
    // A pasted line break shows as the blank the settings file will store.
    form->nameedit->insert(QStringLiteral("\r\nTwo"));
    EXPECT_EQ(form->nameedit->text(), u"Docs Group  Two");
    // The expected tab order: the 12 controls reached by tabbing from the name box, ending at
    // Cancel.
    const QList<QWidget *> expected = {form->nameedit,     form->itemslb,
                                       form->upbutton,     form->downbutton,
                                       form->addbutton,    form->itemeditbutton,
                                       form->movebutton,   form->copybutton,
                                       form->deletebutton, form->copysyncsettingsbutton,
                                       form->okbutton,     form->cancelbutton};
    EXPECT_EQ(test::TabOrder(form->nameedit, 12), expected);
    // Separators are written as "-", so the menu's layout and captions compare as one list.
    QStringList menu;
    for (const QAction *action : form->PopupMenu1->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(menu, (QStringList{"Edit item", "-", "Delete item", "-", "Run this backup item now",
                                 "Preview this backup item", "Backup to archive", "-",
                                 "Run this backup item now, with synchronizing", "-",
                                 "Run this backup item now, with timestamp and plain copy", "-",
                                 "Duplicate item", "-", "Move to group . . .", "Copy to group . . ."}));
}

TEST_F(GroupEditor, CaptionsStayWholeInTheFontSizeTheCallerGives)
{
    // At 8, 11 and 14 points no caption may be clipped. The name box must sit right of its label,
    // and the items label must sit left of the "from" column label and above the list.
    for (const int points : {8, 11, 14}) {
        SCOPED_TRACE(points);
        Teditform form(Context(true));
        SetWindowFontSize(&form, points);
        form.ShowGroup(state_.groups[1]);
        form.show();
        EXPECT_EQ(test::ClippedCaptions(&form).join(u" | ").toStdString(), "");
        EXPECT_GE(form.nameedit->x(), form.namelabel->geometry().right());
        EXPECT_LT(form.itemslabel->geometry().right(), form.fromlabel->x());
        EXPECT_LT(form.itemslabel->geometry().bottom(), form.itemslb->y());
    }
}

TEST_F(GroupEditor, NewGroupAsksForItsFirstItemAndOkChecksTheName)
{
    // A new group (editingexistinggroup false, editedgroup -1) opens the item editor for its first
    // item as soon as it is shown.
    Teditform form(Context(false, -1));
    test::WhenModal<Tedititemform>([this](Tedititemform &itemform) {
        EXPECT_FALSE(itemform.copybutton->isEnabled());
        itemform.nameedit->setText(QStringLiteral("Home"));
        itemform.Edit1->setText(folder_.path());
        itemform.Edit2->setText(QStringLiteral("/backup"));
        // newerrb chooses the copy type that workingitems() reports as kCopyIfNewer.
        itemform.newerrb->click();
        itemform.okbutton->click();
    });
    form.show();
    // The list gains its line only after the item editor opened on show has been accepted, so the
    // check waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.itemslb->count() == 1; }, 3000));
    EXPECT_EQ(form.itemslb->lineText(0),
              QStringLiteral("1. Home,  ") + folder_.path() + QStringLiteral(",  /backup"));
    EXPECT_TRUE(form.itemslb->isChecked(0));
    EXPECT_EQ(form.itemslb->currentRow(), 0);
    ASSERT_EQ(form.workingitems().size(), 1u);
    EXPECT_EQ(form.workingitems()[0].btype, kCopyIfNewer);
    EXPECT_TRUE(form.changed());

    // "Unnamed backup group" is asked about once; No keeps the window open and unchanged.
    form.okbutton->click();
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_EQ(messages_.asked[0].message, u"The group is unnamed.\r\rAre you sure you want to proceed?");
    EXPECT_TRUE(form.isVisible());
    // Blanks around the name are allowed and are kept as typed, even after Ok.
    form.nameedit->setText(QStringLiteral("  Home things "));
    form.okbutton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // After Ok is accepted the editor no longer counts itself as changed.
    EXPECT_FALSE(form.changed());
    EXPECT_EQ(form.nameedit->text(), u"  Home things ");
}

TEST_F(GroupEditor, EditingAnItemKeepsItsOrdinalAndWarnsAboutPropagationFromAFile)
{
    auto form = Existing();
    // Row 1 is Photos, which starts unchecked.
    form->itemslb->setCurrentRow(1);
    test::WhenModal<Tedititemform>([](Tedititemform &itemform) {
        EXPECT_EQ(itemform.nameedit->text(), u"Photos");
        EXPECT_FALSE(itemform.enabledcb->isChecked());
        EXPECT_FALSE(itemform.copybutton->isEnabled());
        itemform.nameedit->setText(QStringLiteral("Pictures"));
        itemform.enabledcb->setChecked(true);
        // Propagation is chosen on the item editor's advanced page. For the source /src/Photos the
        // editor shows the warning and keeps nopropagate.
        itemform.advancedoptionscb->setChecked(true);
        itemform.proprb->setChecked(true);
        itemform.accept();
    });
    form->itemeditbutton->click();
    EXPECT_EQ(Lines(*form)[1], u"2. Pictures,  /src/Photos,  /dst");
    EXPECT_EQ(form->workingitems()[1].propagatedeletions, nopropagate);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(
        messages_.shown[0].message,
        u"Warning: Folder synchronization (propagating deletions) will only work if the source is a folder.");
    // Opening the advanced options in the item editor is stored in the program state.
    EXPECT_TRUE(state_.showadvancedoptions);

    // Cancel in the item editor changes nothing; an empty list has nothing to edit.
    test::WhenModal<Tedititemform>([](Tedititemform &itemform) {
        itemform.nameedit->setText(QStringLiteral("Never"));
        itemform.reject();
    });
    form->itemeditbutton->click();
    EXPECT_EQ(form->workingitems()[1].title, u"Pictures");
    // A group made of only its name record gives an empty list, so Edit has no line to open.
    Teditform empty(Context(true));
    empty.ShowGroup({Item("Empty")});
    empty.itemeditbutton->click();
    EXPECT_EQ(messages_.shown.back().message, u"No item to edit");
}

TEST_F(GroupEditor, DeleteAsksAndSelectsTheSameOrLastLine)
{
    struct Case
    {
        int selected;
        bool yes;
        QStringList remaining;
        int selectedAfter;
    };
    // Deleting the first row keeps the selection at row 0. Deleting the last row (2) selects the
    // new last row (1). Answering No changes nothing.
    const Case cases[] = {
        {0, true, {"Photos", "Music"}, 0},
        {2, true, {"Letters", "Photos"}, 1},
        {1, false, {"Letters", "Photos", "Music"}, 1},
    };
    for (const Case &c : cases) {
        auto form = Existing();
        form->itemslb->setCurrentRow(c.selected);
        messages_.AnswerNext(c.yes);
        form->deletebutton->click();
        EXPECT_EQ(messages_.asked.back().message, u"Are you sure you want to delete this backup item?");
        EXPECT_EQ(Titles(form->workingitems()), c.remaining);
        EXPECT_EQ(form->itemslb->count(), c.remaining.size());
        EXPECT_EQ(form->itemslb->currentRow(), c.selectedAfter);
    }
    // Only one item: after the delete the list is empty and nothing is selected.
    Teditform single(Context(true));
    single.ShowGroup({Item("G"), Item("Only")});
    messages_.AnswerNext(true);
    single.deletebutton->click();
    EXPECT_EQ(single.itemslb->count(), 0);
    EXPECT_EQ(single.itemslb->currentRow(), -1);
    // Deleting is no change the close query asks about.
    messages_.asked.clear();
    single.cancelbutton->click();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(single.result(), QDialog::Rejected);
}

TEST_F(GroupEditor, ArrowsMoveLinesWithTheirCheckMarksAndOldOrdinals)
{
    auto form = Existing();
    form->itemslb->setCurrentRow(1);
    // Photos (row 1, unchecked) swaps with Music. Each line keeps its old ordinal and its [off]
    // mark, so the lines read 1, 3, 2, while the working items follow the new order.
    form->downbutton->click();
    EXPECT_EQ(Lines(*form), (QStringList{"1. Letters,  /src/Letters,  /dst", "3. Music,  /src/Music,  /dst",
                                         "2. Photos,  /src/Photos,  /dst [off]"}));
    EXPECT_EQ(Titles(form->workingitems()), (QStringList{"Letters", "Music", "Photos"}));
    EXPECT_FALSE(form->workingitems()[2].itemenabled);
    EXPECT_EQ(form->itemslb->currentRow(), 2);
    // Moving past either end does nothing and does not beep, as beeps_ == 0 confirms at the end.
    form->downbutton->click(); // already last
    EXPECT_EQ(form->itemslb->currentRow(), 2);
    form->upbutton->click();
    form->upbutton->click();
    form->upbutton->click(); // already first
    EXPECT_EQ(Titles(form->workingitems()), (QStringList{"Photos", "Letters", "Music"}));
    EXPECT_EQ(form->itemslb->currentRow(), 0);
    EXPECT_FALSE(form->itemslb->isChecked(0));
    EXPECT_EQ(beeps_, 0);
}

TEST_F(GroupEditor, DuplicateRaisesTheNumberAndKeepsTheCheckMark)
{
    Teditform form(Context(true));
    // Row 0 is "Backup (3)" and row 1 is "backup (4)". Titles are compared without regard to case,
    // so the highest number is 4 and the duplicate is called "Backup (5)".
    form.ShowGroup({Item("G"), Item("Backup (3)", false), Item("backup (4)")});
    form.itemslb->setCurrentRow(0);
    form.Duplicateitem1->trigger();
    EXPECT_EQ(Lines(form).back(), u"3. Backup (5),  /src/Backup (3),  /dst [off]");
    EXPECT_EQ(form.itemslb->currentRow(), 2);
    EXPECT_EQ(form.workingitems().back().title, u"Backup (5)");
    EXPECT_FALSE(form.workingitems().back().itemenabled);
    // A check mark changed in the list travels with the duplicate.
    form.itemslb->setChecked(1, false);
    form.itemslb->setCurrentRow(1);
    // "Backup (5)" now exists, so duplicating "backup (4)" gives "backup (6)". Its [off] comes
    // from the check mark cleared in the list, not from the record, which is enabled.
    form.Duplicateitem1->trigger();
    EXPECT_EQ(Lines(form).back(), u"4. backup (6),  /src/backup (4),  /dst [off]");
}

TEST_F(GroupEditor, MoveAndCopyGoToTheChosenGroupAtOnce)
{
    // Groups are now 0 registry entry, 1 the edited group, 2 Other and 3 Third. The chooser leaves
    // out the registry entry and the edited group.
    AddGroup({Item("Third")});
    auto form = Existing();
    form->itemslb->setCurrentRow(1);
    test::WhenModal<Tmoveform>([](Tmoveform &chooser) {
        EXPECT_EQ(chooser.windowTitle(), u"Copy item");
        EXPECT_EQ(chooser.Label1->text(), u"Copy item to the selected group:");
        ASSERT_EQ(chooser.lb->count(), 2);
        EXPECT_EQ(chooser.lb->item(0)->text(), u"Other");
        EXPECT_EQ(chooser.lb->item(1)->text(), u"Third");
        EXPECT_EQ(chooser.lb->accessibleName(), u"Copy item to the selected group");
        chooser.lb->setCurrentRow(1);
        chooser.okbutton->click();
    });
    form->copybutton->click();
    // The copy of Photos is appended to group 3 in the program state at once, and the editor's own
    // items stay at three.
    EXPECT_EQ(Titles(state_.groups[3]), (QStringList{"Third", "Photos"}));
    EXPECT_EQ(form->workingitems().size(), 3u);

    test::WhenModal<Tmoveform>([](Tmoveform &chooser) {
        EXPECT_EQ(chooser.windowTitle(), u"Move item");
        chooser.okbutton->click();
    });
    // Ok with the chooser's first row (Other) moves Photos into group 2 and removes it from the
    // working list, without asking first.
    form->movebutton->click();
    EXPECT_EQ(Titles(state_.groups[2]), (QStringList{"Other", "Photos"}));
    EXPECT_EQ(Titles(form->workingitems()), (QStringList{"Letters", "Music"}));
    EXPECT_TRUE(messages_.asked.empty());

    // Cancel in the chooser leaves both the editor and group 2 as they were.
    test::WhenModal<Tmoveform>([](Tmoveform &chooser) { chooser.cancelbutton->click(); });
    form->movebutton->click();
    EXPECT_EQ(form->workingitems().size(), 2u);
    EXPECT_EQ(state_.groups[2].size(), 2u);
}

TEST_F(GroupEditor, MoveWithNoOtherGroupChangesNothing)
{
    state_.groupcount = 2; // the registry entry and the group being edited
    auto form = Existing();
    test::WhenModal<Tmoveform>([](Tmoveform &chooser) {
        // Groups 0 and 1 are the registry entry and the group being edited, so there is nothing to
        // choose. Ok then changes nothing, and group 0 keeps its single record.
        EXPECT_EQ(chooser.lb->count(), 0);
        chooser.okbutton->click();
    });
    form->movebutton->click();
    EXPECT_EQ(form->workingitems().size(), 3u);
    EXPECT_EQ(state_.groups[0].size(), 1u);

    // With a group count of 1, Copy reports that there are no other groups before any chooser
    // opens.
    state_.groupcount = 1;
    form->copybutton->click();
    EXPECT_EQ(messages_.shown.back().message, u"No other groups.");
}

TEST_F(GroupEditor, CopySyncSettingsNeedsTwoItemsAndAConfirmation)
{
    Teditform one(Context(true));
    // A single item cannot give its setting to another, so a message is shown and nothing is
    // asked.
    one.ShowGroup({Item("G"), Item("A", true, dopropagate)});
    one.copysyncsettingsbutton->click();
    EXPECT_EQ(messages_.shown.back().message,
              u"There are not enough items in this group to be\rable to copy any synchronization settings.");
    EXPECT_TRUE(messages_.asked.empty());

    Teditform three(Context(true));
    // The first item, A, holds propagateonce. This is the setting that gets copied to B and C.
    three.ShowGroup({Item("G"), Item("A", true, propagateonce), Item("B"), Item("C", true, dopropagate)});
    three.copysyncsettingsbutton->click(); // answered No
    EXPECT_EQ(three.workingitems()[2].propagatedeletions, dopropagate);
    messages_.AnswerNext(true);
    three.copysyncsettingsbutton->click();
    for (const titemrecord &item : three.workingitems())
        EXPECT_EQ(item.propagatedeletions, propagateonce);
    EXPECT_EQ(messages_.shown.back().message, u"Synchronization settings have been copied.");
    // Copying the setting is not counted as a change for the close question.
    EXPECT_FALSE(three.changed());
}

TEST_F(GroupEditor, CloseQueryAfterAnAddedItem)
{
    const QString emptyQuestion =
        QStringLiteral("The group contains no entries.\r\rAre you sure you want to proceed?");
    const QString unnamedQuestion =
        QStringLiteral("The group is unnamed.\r\rAre you sure you want to proceed?");
    struct Case
    {
        const char *name;
        bool emptied;              // the added item deleted again: the Ok action then asks about it
        std::vector<bool> answers; // keep the changes?, then the Ok action's question
        int result;                // -1: the window stays open to be fixed
        QString second;            // the Ok action's question, if any
    };
    const Case cases[] = {
        {"Named", false, {false}, QDialog::Rejected, {}},
        {"Named", false, {true}, QDialog::Accepted, {}},
        // No to the Ok action's question takes the user back to the window, as it does after Ok.
        {"Named", true, {true, false}, -1, emptyQuestion},
        {"Named", true, {true, true}, QDialog::Accepted, emptyQuestion},
        {"Unnamed backup group", false, {true, false}, -1, unnamedQuestion},
        {"  ", false, {true, true}, QDialog::Accepted, unnamedQuestion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Teditform form(Context(true));
        // The group starts with only its name record, so the item added next is its first and only
        // item.
        form.ShowGroup({Item(QString::fromUtf8(c.name))});
        form.show();
        // Accepting the item editor unchanged adds a line, which makes the editor ask about
        // changes when it closes.
        test::WhenModal<Tedititemform>([](Tedititemform &itemform) { itemform.accept(); });
        form.addbutton->click();
        ASSERT_EQ(form.itemslb->count(), 1);
        if (c.emptied) {
            messages_.AnswerNext(true);
            form.deletebutton->click();
        }
        messages_.asked.clear();
        for (bool answer : c.answers)
            messages_.AnswerNext(answer);
        // Escape runs the close question. Yes to keeping the changes leads to the checks that Ok
        // makes; No leaves the form rejected.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.isVisible(), c.result < 0);
        if (c.result >= 0) {
            EXPECT_EQ(form.result(), c.result);
        }
        ASSERT_EQ(static_cast<int>(messages_.asked.size()), c.second.isEmpty() ? 1 : 2);
        EXPECT_EQ(messages_.asked[0].message, u"Items have been changed. Do you want to keep the changes?");
        if (!c.second.isEmpty()) {
            EXPECT_EQ(messages_.asked[1].message, c.second);
        }
        form.hide();
    }
}

// Enter presses the button that has the focus; from the name box or the list it presses Ok.
TEST_F(GroupEditor, EnterPressesTheFocusedButton)
{
    struct Case
    {
        const char *what;
        QWidget *(*focused)(Teditform &);
        int result;           // -1: still open
        const char *question; // what was asked, if anything
        bool itemeditor;      // the item editor opened
    };
    // Each case presses Enter on one focused widget. Delete asks a question that goes unanswered,
    // so it stays open. Add and Edit open the item editor, which is rejected. The name box acts as
    // Ok.
    const Case cases[] = {
        {"Cancel", [](Teditform &f) -> QWidget * { return f.cancelbutton; }, QDialog::Rejected, "", false},
        {"Delete", [](Teditform &f) -> QWidget * { return f.deletebutton; }, -1,
         "Are you sure you want to delete this backup item?", false},
        {"Add", [](Teditform &f) -> QWidget * { return f.addbutton; }, -1, "", true},
        {"Edit", [](Teditform &f) -> QWidget * { return f.itemeditbutton; }, -1, "", true},
        {"the name box", [](Teditform &f) -> QWidget * { return f.nameedit; }, QDialog::Accepted, "", false},
        {"Ok", [](Teditform &f) -> QWidget * { return f.okbutton; }, QDialog::Accepted, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages_.asked.clear();
        auto form = Existing();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        bool itemeditor = false;
        // A QPointer, so that deleting the handler after the key press is harmless if it has
        // already gone: the pointer is then null. Deleting it stops a handler left unused by one
        // case from answering a later case's dialog.
        const QPointer<QTimer> waiting =
            test::WhenModal<Tedititemform>([&itemeditor](Tedititemform &itemform) {
                itemeditor = true;
                itemform.reject();
            });
        QWidget *focused = c.focused(*form);
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        QTest::keyClick(focused, Qt::Key_Return);
        delete waiting.data();
        EXPECT_EQ(form->isVisible(), c.result < 0);
        if (c.result >= 0) {
            EXPECT_EQ(form->result(), c.result);
        }
        EXPECT_EQ(itemeditor, c.itemeditor);
        // An empty question string means nothing may have been asked.
        ASSERT_EQ(messages_.asked.size(), *c.question ? 1u : 0u);
        if (*c.question) {
            EXPECT_EQ(messages_.asked[0].message, QString::fromUtf8(c.question));
        }
    }
}

// With the item editor open, the group editor's commands only beep, even when a screen reader's "press"
// reaches them; the item editor's result then lands on the line it was opened for.
TEST_F(GroupEditor, CommandsBehindTheItemEditorOnlyBeep)
{
    auto form = Existing();
    form->itemslb->setCurrentRow(1);
    const QStringList before = Lines(*form);
    bool edited = false;
    test::WhenModal<Tedititemform>([&](Tedititemform &itemform) {
        // Every one of these presses must add exactly one beep. Each is waited for, because an
        // assistive press may be delivered after the call returns.
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
                 form->deletebutton, form->upbutton, form->downbutton, form->addbutton, form->okbutton,
                 form->cancelbutton, form->movebutton, form->copysyncsettingsbutton}) {
            const int beeps = beeps_;
            test::PressAsAssistiveTool(button);
            EXPECT_TRUE(QTest::qWaitFor([&] { return beeps_ == beeps + 1; }, 3000))
                << button->text().toStdString();
        }
        // Duplicate behind the item editor changes no line either.
        form->Duplicateitem1->trigger();
        EXPECT_EQ(Lines(*form), before);
        EXPECT_TRUE(form->isVisible());
        itemform.nameedit->setText(QStringLiteral("Pictures"));
        itemform.Edit1->setText(folder_.path());
        test::PressAsAssistiveTool(itemform.okbutton);
        edited = QTest::qWaitFor([&] { return !itemform.isVisible(); }, 3000);
    });
    form->itemeditbutton->click();
    EXPECT_TRUE(edited);
    EXPECT_TRUE(messages_.asked.empty());
    // The edit lands on row 2, the line the editor was opened for, and the line keeps its [off]
    // mark.
    EXPECT_EQ(Lines(*form), (QStringList{"1. Letters,  /src/Letters,  /dst",
                                         "2. Pictures,  " + folder_.path() + ",  /dst [off]",
                                         "3. Music,  /src/Music,  /dst"}));
}

TEST_F(GroupEditor, RunsTheSelectedItemAndRefusesEditingUntilItEnds)
{
    tbackupgroup group{Item("G"), Item("Once", true, propagateonce), Item("Other")};
    Teditform form(Context(true));
    form.ShowGroup(group);
    form.show();
    form.itemslb->setCurrentRow(0);

    bool stopShown = false;
    QStringList linesDuring;
    // runitem calls this while backingup is true, which stands for an item being copied. All 13
    // commands below must only beep and leave the lines and the window as they were.
    duringrun_ = [&] {
        run_.backingup = true;
        stopShown = form.stopbutton->isVisible();
        form.okbutton->click();
        form.cancelbutton->click();
        form.close();
        QTest::keyClick(&form, Qt::Key_Escape);
        form.addbutton->click();
        form.itemeditbutton->click();
        form.deletebutton->click();
        form.downbutton->click();
        form.upbutton->click();
        form.movebutton->click();
        form.copybutton->click();
        form.Duplicateitem1->trigger();
        form.copysyncsettingsbutton->click();
        linesDuring = Lines(form);
        run_.backingup = false;
    };
    form.Runthisbackupitemnow1->trigger();
    EXPECT_TRUE(stopShown);
    // One beep for each of the 13 actions in duringrun_.
    EXPECT_EQ(beeps_, 13);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(linesDuring, Lines(form));
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_FALSE(form.stopbutton->isVisible());
    // "Once" held propagateonce and was run without propagation; after the run its setting is
    // nopropagate.
    EXPECT_EQ(form.workingitems()[0].propagatedeletions, nopropagate);

    duringrun_ = nullptr;
    form.itemslb->setCurrentRow(1);
    form.Runthisbackupitemnowwithsynch1->trigger();
    form.Runthisbackupitemnowwithtimestamp1->trigger();
    // A plain run passes (false, false), the synchronizing run passes propagate, and the timestamp
    // run passes timestamp.
    EXPECT_EQ(runs_,
              (std::vector<Run>{{"Once", false, false}, {"Other", true, false}, {"Other", false, true}}));

    // A run going on elsewhere: the run commands beep and show no Stop button.
    run_.backingup = true;
    form.Runthisbackupitemnow1->trigger();
    EXPECT_EQ(runs_.size(), 3u);
    EXPECT_FALSE(form.stopbutton->isVisible());
    run_.backingup = false;
}

TEST_F(GroupEditor, PreviewOfTheSelectedItemShowsItsPlanAndRunStartsTheItem)
{
    tbackupgroup group{Item("G"), Item("First"), Item("Second")};
    GroupEditorContext context = Context(true);
    QStringList previewed;
    bool stopShownDuringPreview = false;
    // An optional, because the preview callback refers to the form, and the form can only be built
    // from the context that carries that callback.
    std::optional<Teditform> form;
    context.previewitem = [&](const titemrecord &item) -> std::optional<engine::PlannedActions> {
        previewed.append(item.title);
        stopShownDuringPreview = form->stopbutton->isVisible();
        engine::PlannedActions plan;
        plan.StartItem(item.title);
        // A one-file plan, which the editor shows in a preview window titled after the item.
        plan.Add(engine::PlannedKind::NewFile, QStringLiteral("/src"), QStringLiteral("a.txt"), 10);
        return plan;
    };
    form.emplace(context);
    form->ShowGroup(group);
    form->show();
    form->itemslb->setCurrentRow(1);
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run);
        test::ModalWindowAnswerer answerer(
            [run](QDialog *dialog) { run ? dialog->accept() : dialog->reject(); });
        form->Previewthisbackupitem1->trigger();
        EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("Preview of backup item \"Second\"")});
        EXPECT_TRUE(stopShownDuringPreview);
        EXPECT_FALSE(form->stopbutton->isVisible());
        EXPECT_EQ(runs_.size(), run ? 1u : 0u);
        if (run) {
            EXPECT_EQ(runs_.front(), (Run{"Second", false, false}));
        }
    }
    EXPECT_EQ(previewed, QStringList({QStringLiteral("Second"), QStringLiteral("Second")}));
    // While a run goes on the preview only beeps.
    run_.backingup = true;
    form->Previewthisbackupitem1->trigger();
    EXPECT_EQ(previewed.size(), 2);
    run_.backingup = false;
}

// The line a search located is selected when the window first shows, and only then: coming back from
// the item editor or a question leaves the user's own selection alone.
TEST_F(GroupEditor, PreselectsTheInitialLineOnce)
{
    Teditform form(Context(true));
    form.ShowGroup(state_.groups[1]);
    // The initial item counts from 1, so 3 selects row 2 (Music).
    form.SetInitItem(3);
    form.show();
    EXPECT_EQ(form.itemslb->currentRow(), 2);
    form.itemslb->setCurrentRow(0);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A later activation, as after a dialog closes, leaves the user's row 0 selected.
    QEvent activated(QEvent::ActivationChange);
    QApplication::sendEvent(&form, &activated);
    EXPECT_EQ(form.itemslb->currentRow(), 0);
    Teditform beyond(Context(true));
    beyond.ShowGroup(state_.groups[1]);
    // Item 4 is beyond the three lines, so the first row stays selected.
    beyond.SetInitItem(4);
    beyond.show();
    EXPECT_EQ(beyond.itemslb->currentRow(), 0);
}

// A column too narrow for its text shows its start and its end, so a destination can be told from
// another one; the line's tooltip holds the whole item.
TEST_F(GroupEditor, LongPathsKeepTheirEndsInSightAndTheTooltipHoldsThemWhole)
{
    const QString line =
        QStringLiteral("1. Backup of the photo archive,  /home/anna/Pictures/archive/2019/holiday,  "
                       "/media/anna/backup-drive/tessel/destinations/dst/a1");
    const QFontMetrics metrics(QApplication::font());
    // The x positions where the three columns start, in a 400-pixel line; the third column gets
    // 400 - 260 = 140 pixels.
    const int starts[] = {20, 120, 260};
    const QStringList shown = ItemColumnsDelegate::ShownColumns(line, metrics, starts, 400);
    ASSERT_EQ(shown.size(), 3);
    // Shortened in the middle: the first and the last characters are the text's own.
    const auto keepsBothEnds = [](const QString &shortened, const QString &whole) {
        // U+2026 is the ellipsis character. A shortened column must contain it and keep the whole
        // text's first three and last three characters.
        return shortened.contains(QChar(0x2026)) && whole.startsWith(shortened.left(3)) &&
               whole.endsWith(shortened.right(3));
    };
    const ItemColumns whole = SplitItemColumns(line);
    EXPECT_TRUE(keepsBothEnds(shown[0], whole.first)) << shown[0].toStdString();
    EXPECT_TRUE(keepsBothEnds(shown[1], whole.second)) << shown[1].toStdString();
    EXPECT_TRUE(keepsBothEnds(shown[2], whole.third)) << shown[2].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown[2]), 400 - 260);
    // Wide enough, a text shows whole.
    const int wide[] = {0, 1000, 2000};
    // The third column keeps the two blanks that follow the comma in the line, at its start.
    EXPECT_EQ(ItemColumnsDelegate::ShownColumns(line, metrics, wide, 3000)[2],
              u"  /media/anna/backup-drive/tessel/destinations/dst/a1");

    auto form = Existing();
    EXPECT_EQ(form->itemslb->lineToolTip(0), u"Letters\nFrom: /src/Letters\nTo: /dst");
    titemrecord program = Item("Sync");
    // For an item that runs a program, the tooltip labels its source and destination as Execute
    // and Parameters.
    program.executefile = true;
    program.source = QStringLiteral("/usr/bin/sync");
    program.dest = QStringLiteral("-f");
    EXPECT_EQ(ItemColumnsDelegate::LineToolTip(program), u"Sync\nExecute: /usr/bin/sync\nParameters: -f");
}

// A ";" in the group's name would cut it short at the next start: Ok refuses it and says why.
TEST_F(GroupEditor, ANameTheSettingsFileCannotKeepIsRefused)
{
    auto form = Existing();
    form->nameedit->setText(QStringLiteral("Docs; old"));
    form->okbutton->click();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(
        messages_.shown[0].message,
        u"A \";\" in the group name cannot be kept in the settings file: the text would be cut off there "
        "when the program starts again.\r\rPlease remove it.");
    // The name is refused with a message alone, without a question.
    EXPECT_TRUE(messages_.asked.empty());
    form->nameedit->setText(QStringLiteral("Docs, old"));
    form->okbutton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(GroupEditor, LinesReadOutWholeWithTheirCheckMarks)
{
    auto form = Existing();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form->itemslb);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->childCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface *line = list->child(row);
        ASSERT_NE(line, nullptr);
        // Each row is read out as a checkable check box named with the whole line and carrying
        // that line's check state.
        EXPECT_EQ(line->text(QAccessible::Name), form->itemslb->lineText(row));
        EXPECT_EQ(line->role(), QAccessible::CheckBox);
        EXPECT_TRUE(line->state().checkable);
        EXPECT_EQ(static_cast<bool>(line->state().checked), form->itemslb->isChecked(row)) << row;
    }
}

TEST_F(GroupEditor, ActivationKeepsThePauseButtonOfARunningItem)
{
    auto form = Existing();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QEvent activated(QEvent::ActivationChange);
    // While a run is going on, activation leaves a shown Pause button visible. With no run,
    // activation hides it.
    run_.backingup = true;
    form->pausebutton->show();
    QApplication::sendEvent(form.get(), &activated);
    EXPECT_TRUE(form->pausebutton->isVisible());
    run_.backingup = false;
    QApplication::sendEvent(form.get(), &activated);
    EXPECT_FALSE(form->pausebutton->isVisible());
}

TEST_F(GroupEditor, ArchiveEntryOnlyOnADevelopersMachine)
{
    const QString previous = DataFolder();
    SetDataFolder(folder_.path());
    // A "developer-machine" file in the data folder makes a newly built editor show the Backup to
    // archive action. The previous data folder is put back at the end.
    QFile marker(folder_.filePath(QStringLiteral("developer-machine")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    {
        Teditform form(Context(true));
        EXPECT_TRUE(form.Backuptoarchive1->isVisible());
    }
    marker.remove();
    Teditform form(Context(true));
    EXPECT_FALSE(form.Backuptoarchive1->isVisible());
    SetDataFolder(previous);
}

TEST_F(GroupEditor, EscapeIsCancel)
{
    auto form = Existing();
    // Escape from inside the list rejects the form. Nothing was changed, so no question is asked.
    QTest::keyClick(form->itemslb, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(messages_.asked.empty());
}

} // namespace
} // namespace tessel::dialogs
