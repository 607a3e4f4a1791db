/*
 * Drives the item editor window through its real controls, pressing buttons and keys with QTest,
 * and checks its layout, texts, accessible names, checks on Ok and chooser requests. Each test
 * builds a fresh Tedititemform on a scratch folder the fixture makes. The fixture's scripted
 * message and chooser objects stand in for real dialogs. A test queues answers with AnswerNext
 * before the action that needs them, then reads what was shown, asked or requested. Plain notices
 * land in shown and Yes/No questions in asked, so a test can tell a refusal from a question.
 */
#include "dialogs/item_editor_form.h"

#include "dialogs/results_form.h"

#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

// Gives each test a fresh temporary tree: an empty docs folder passed to the window, data with a
// sub folder for the choosers to start in, and an empty file data/tool used wherever an existing
// file must be picked.
class ItemEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, every path below would point nowhere, so the
        // test stops here.
        ASSERT_TRUE(folder_.isValid());
        QDir().mkpath(Path("docs"));
        QDir().mkpath(Path("data/sub"));
        QFile file(Path("data/tool"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // filePath joins onto the temporary folder's own path, so every path a test uses lies inside
    // the scratch tree.
    QString Path(const char *relative) const { return folder_.filePath(QString::fromUtf8(relative)); }

    QTemporaryDir folder_;
    test::ScriptedMessages messages_;
    test::ScriptedChoosers choosers_;
};

TEST_F(ItemEditor, StartsAsANewCopyItemWithReadableControls)
{
    Tedititemform form(Path("docs"), false);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Editing backup item");
    EXPECT_EQ(form.nameedit->text(), u"Unnamed item");
    EXPECT_TRUE(form.filerb->isChecked());
    EXPECT_TRUE(form.plainrb->isChecked());
    EXPECT_TRUE(form.noproprb->isChecked());
    EXPECT_TRUE(form.enabledcb->isChecked());
    EXPECT_FALSE(form.advancedoptionscb->isChecked());
    // A new item starts with the advanced controls hidden.
    EXPECT_FALSE(form.prevvercb->isVisible());
    EXPECT_FALSE(form.propagategp->isVisible());
    EXPECT_EQ(form.copybutton->toolTip(), u"Copy details from the last item in list");
    EXPECT_EQ(form.prevvercb->toolTip(),
              u"Destination folder will have its name appended with the date and time, preserving previous "
              u"backups.");

    // Expects no control to be reported by UnnamedControls, so a control added without an
    // accessible name fails this line.
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());
    EXPECT_EQ(form.nameedit->accessibleName(), u"Item name");
    EXPECT_EQ(form.Edit1->accessibleName(), u"Source");
    EXPECT_EQ(form.Edit2->accessibleName(), u"Destination");
    // The two "Browse for folder" buttons say which box they fill.
    EXPECT_EQ(test::SameNamedControls(&form), QStringList());
    EXPECT_EQ(form.browseforfolderbuttton->accessibleName(), u"Browse for source folder");
    EXPECT_EQ(form.browsebuttton2->accessibleName(), u"Browse for destination folder");
    // Walks twelve Tab steps from the name box. The list is the order a keyboard user meets the
    // controls, ending at the recurse box, so a control inserted anywhere in between shifts every
    // later entry.
    const QList<QWidget *> order = test::TabOrder(form.nameedit, 12);
    const QList<QWidget *> expected = {form.nameedit,
                                       form.copybutton,
                                       form.filerb,
                                       form.executerb,
                                       form.Edit1,
                                       form.browseforfolderbuttton,
                                       form.browseforfilebutton,
                                       form.Edit2,
                                       form.browsebuttton2,
                                       form.plainrb,
                                       form.newerrb,
                                       form.recursecb};
    EXPECT_EQ(order, expected);

    // Two clicks show that the advanced controls follow the box both ways, not just when it is
    // first checked.
    form.advancedoptionscb->click();
    EXPECT_TRUE(form.prevvercb->isVisible());
    EXPECT_TRUE(form.propagategp->isVisible());
    form.advancedoptionscb->click();
    EXPECT_FALSE(form.propagategp->isVisible());
}

// Its callers give the window the main window's font size after building it: every caption must still be
// whole, and the edit boxes must keep clear of their labels and buttons.
TEST_F(ItemEditor, CaptionsStayWholeInTheFontSizeTheCallerGives)
{
    // SCOPED_TRACE puts the point size into any failure, since the same checks run at each of the
    // three sizes.
    for (const int points : {8, 11, 12}) {
        SCOPED_TRACE(points);
        Tedititemform form(Path("docs"), false);
        SetWindowFontSize(&form, points);
        form.show();
        form.advancedoptionscb->setChecked(true);
        // Joining the clipped captions into one string makes a failure print all of them instead
        // of a count.
        EXPECT_EQ(test::ClippedCaptions(&form).join(u" | ").toStdString(), "");
        // The source folder's browse button serves as the right-hand column: all three boxes must
        // end before it and keep more than 150 pixels of width.
        EXPECT_GE(form.nameedit->x(), form.namelabel->geometry().right());
        for (QLineEdit *edit : {form.nameedit, form.Edit1, form.Edit2}) {
            EXPECT_LT(edit->geometry().right(), form.browseforfolderbuttton->x());
            EXPECT_GT(edit->width(), 150);
        }
        for (QWidget *button : std::initializer_list<QWidget *>{
                 form.copybutton, form.browseforfolderbuttton, form.browseforfilebutton, form.browsebuttton2})
            EXPECT_LE(button->geometry().right(), form.width());
        // Execute mode has captions of its own, so clipping is checked again after the switch.
        form.executerb->click();
        EXPECT_EQ(test::ClippedCaptions(&form).join(u" | ").toStdString(), "");

        // The registry window is arranged before it is shown. Its source box starts further right,
        // yet must still end where the destination box ends.
        Tedititemform registry(Path("docs"), true);
        SetWindowFontSize(&registry, points);
        titemrecord entry;
        entry.title = QStringLiteral("System Registry");
        registry.ArrangeForRegistry(Path("data/tool"), entry, true);
        registry.show();
        EXPECT_EQ(test::ClippedCaptions(&registry).join(u" | ").toStdString(), "");
        EXPECT_EQ(registry.Edit1->geometry().right(), registry.Edit2->geometry().right());
    }
}

TEST_F(ItemEditor, ExecuteLayoutAndBack)
{
    Tedititemform form(Path("docs"), false);
    form.show();
    form.executerb->click();
    // In execute mode the second box holds the program's parameters, so its caption and accessible
    // name change with it.
    EXPECT_EQ(form.sourcelabel->text(), u"File to execute:");
    EXPECT_EQ(form.Label2->text(), u"Parameters:");
    EXPECT_EQ(form.Edit2->accessibleName(), u"Parameters");
    // The class name streamed on failure tells which of the folder-only controls stayed visible.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{form.foldergb, form.copyoptionsgp, form.advancedoptionscb,
                                          form.browseforfolderbuttton, form.browsebuttton2})
        EXPECT_FALSE(hidden->isVisible()) << hidden->metaObject()->className();
    // The file browse button's vertical position is pinned in both modes, so any shift in the
    // layout between them fails here.
    EXPECT_EQ(form.browseforfilebutton->y(), 129);
    form.filerb->click();
    EXPECT_EQ(form.sourcelabel->text(), u"Source:");
    EXPECT_EQ(form.Label2->text(), u"Destination:");
    EXPECT_TRUE(form.copyoptionsgp->isVisible());
    EXPECT_EQ(form.browseforfilebutton->y(), 142);
}

TEST_F(ItemEditor, TimestampWithPropagationWarnsOnceWhenFilledAndWhenClicked)
{
    // The text comes from the function the window uses, so the test checks when the warning
    // appears, not its wording.
    const QString warning = TimestampOverridesPropagationWarning();
    {
        Tedititemform form(Path("docs"), false);
        titemrecord item;
        item.title = QStringLiteral("Both");
        item.keeppreviousversions = true;
        item.propagatedeletions = dopropagate;
        // Filling with an item that already has both options on warns during Fill, once.
        form.Fill(item);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].message, warning);
    }
    messages_.shown.clear();
    Tedititemform form(Path("docs"), false);
    form.advancedoptionscb->setChecked(true);
    form.show();
    // Propagation alone says nothing; the warning needs the timestamp as well.
    form.proprb->click();
    EXPECT_TRUE(messages_.shown.empty());
    // Turning the timestamp on over propagation warns. Moving to propagate-once while the
    // timestamp stays on warns again, making 2.
    form.prevvercb->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    form.proponcerb->click();
    EXPECT_EQ(messages_.shown.size(), 2u);
    // With propagation off, turning the timestamp off and on again adds nothing, so the count
    // stays at 2.
    form.noproprb->click();
    form.prevvercb->click();
    form.prevvercb->click();
    EXPECT_EQ(messages_.shown.size(), 2u);
}

TEST_F(ItemEditor, OkAsksEachProblemAndNoKeepsTheWindowOpen)
{
    struct Case
    {
        const char *what;
        std::vector<bool> answers;
        int questions;
        bool accepted;
    };
    // Questions come in a fixed order: name, then source, then destination. A No ends the checks
    // and leaves the window open, so the first case stops after one question and the second after
    // two. Three Yes answers accept the empty item.
    const Case cases[] = {
        {"first question answered No", {false}, 1, false},
        {"second answered No", {true, false}, 2, false},
        {"all answered Yes", {true, true, true}, 3, true},
    };
    for (const Case &c : cases) {
        messages_.asked.clear();
        Tedititemform form(Path("docs"), false);
        form.show();
        for (bool answer : c.answers)
            messages_.AnswerNext(answer);
        form.okbutton->click();
        EXPECT_EQ(static_cast<int>(messages_.asked.size()), c.questions) << c.what;
        EXPECT_EQ(form.isVisible(), !c.accepted) << c.what;
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.what;
    }
    // asked is cleared at the top of each case, so here it holds only the last case's three
    // questions, fixing their texts and order.
    ASSERT_EQ(messages_.asked.size(), 3u);
    EXPECT_EQ(messages_.asked[0].message, u"The item is unnamed.\r\rAre you sure you want to proceed?");
    EXPECT_EQ(messages_.asked[1].message, u"The source is empty.\r\rAre you sure you want to proceed?");
    EXPECT_EQ(messages_.asked[2].message,
              u"The destination is not specified.\r\rAre you sure you want to proceed?");

    // A complete item closes with Ok at once; Escape closes with Cancel.
    messages_.asked.clear();
    Tedititemform good(Path("docs"), false);
    good.show();
    // With all three boxes filled none of the questions is asked, so Return in a box accepts at
    // once.
    good.nameedit->setText(QStringLiteral("Docs"));
    good.Edit1->setText(Path("data"));
    good.Edit2->setText(Path("docs"));
    QTest::keyClick(good.Edit2, Qt::Key_Return);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(good.result(), QDialog::Accepted);
    Tedititemform cancelled(Path("docs"), false);
    cancelled.show();
    QTest::keyClick(cancelled.nameedit, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// Enter presses the button that has the focus; from a box it presses Ok.
TEST_F(ItemEditor, EnterPressesTheFocusedButton)
{
    // Each case names the control focused before Return, the result (or -1 for still open), and
    // how many chooser requests and questions must follow.
    struct Case
    {
        const char *what;
        QWidget *(*focused)(Tedititemform &);
        int result;        // -1: still open
        int chooserTitles; // chooser requests made
        int questions;     // Ok's questions asked
    };
    const Case cases[] = {
        {"Cancel", [](Tedititemform &f) -> QWidget * { return f.cancelbutton; }, QDialog::Rejected, 0, 0},
        {"Browse for source folder", [](Tedititemform &f) -> QWidget * { return f.browseforfolderbuttton; },
         -1, 1, 0},
        {"Browse for file", [](Tedititemform &f) -> QWidget * { return f.browseforfilebutton; }, -1, 1, 0},
        {"Browse for destination folder", [](Tedititemform &f) -> QWidget * { return f.browsebuttton2; }, -1,
         1, 0},
        {"the name box", [](Tedititemform &f) -> QWidget * { return f.nameedit; }, QDialog::Accepted, 0, 0},
        {"Ok", [](Tedititemform &f) -> QWidget * { return f.okbutton; }, QDialog::Accepted, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choosers_.requests.clear();
        messages_.asked.clear();
        Tedititemform form(Path("docs"), false);
        form.show();
        // Focus is only given inside an active window, so the test waits for activation before
        // setting and checking it.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The item is complete, so reaching Ok from the name box or from Ok itself closes without
        // questions.
        form.nameedit->setText(QStringLiteral("Docs"));
        form.Edit1->setText(Path("data"));
        form.Edit2->setText(Path("docs"));
        QWidget *focused = c.focused(form);
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        QTest::keyClick(focused, Qt::Key_Return);
        // Only a closed window has a result worth checking, so result() is compared just for
        // closing cases.
        EXPECT_EQ(form.isVisible(), c.result < 0);
        if (c.result >= 0) {
            EXPECT_EQ(form.result(), c.result);
        }
        EXPECT_EQ(static_cast<int>(choosers_.requests.size()), c.chooserTitles);
        EXPECT_EQ(static_cast<int>(messages_.asked.size()), c.questions);
    }
}

// A ";" ends a text in the settings file, and a setting's key with its colon starts another: such texts
// would change at the next start, so Ok refuses them and says why, before anything is asked.
TEST_F(ItemEditor, TextsTheSettingsFileCannotKeepAreRefusedWithTheReason)
{
    struct Case
    {
        const char *name;
        const char *source;
        const char *dest;
        bool execute;
        QString message; // empty: accepted
    };
    const QString semicolon = QStringLiteral(
        " cannot be kept in the settings file: the text would be cut off there when the program starts "
        "again.\r\rPlease remove it.");
    const QString key = QStringLiteral(
        " cannot be kept in the settings file: it would be read as the start of another setting when the "
        "program starts again.\r\rPlease change it.");
    const Case cases[] = {
        {"Docs; old", "", "", false, "A \";\" in the item name" + semicolon},
        {"Docs", "/data;x", "", false, "A \";\" in the source" + semicolon},
        {"Docs", "", "/backup;2", false, "A \";\" in the destination" + semicolon},
        // Each box is named as the window shows it at that moment.
        {"Docs", "", "-a;b", true, "A \";\" in the parameters" + semicolon},
        {"Copy to Dest: home", "", "", false, "\"Dest:\" in the item name" + key},
        {"Docs", "", "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages_.shown.clear();
        messages_.asked.clear();
        Tedititemform form(Path("docs"), false);
        form.show();
        (c.execute ? form.executerb : form.filerb)->setChecked(true);
        form.nameedit->setText(QString::fromUtf8(c.name));
        form.Edit1->setText(c.execute ? Path("data/tool") : Path("data") + QString::fromUtf8(c.source));
        form.Edit2->setText(c.execute ? QString::fromUtf8(c.dest) : Path("docs") + QString::fromUtf8(c.dest));
        form.okbutton->click();
        // A refusal is one notice, no question, and the window stays open. The last case shows a
        // plain name passing with no notice.
        if (!c.message.isEmpty()) {
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0].message, c.message);
            EXPECT_TRUE(messages_.asked.empty());
            EXPECT_TRUE(form.isVisible());
        } else {
            EXPECT_TRUE(messages_.shown.empty());
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
    }
}

// Checks where the source folder chooser starts, and what lands in the box, for an empty box,
// leading blanks, a missing path and a path with no part in the scratch tree.
TEST_F(ItemEditor, FolderChoosersStartNearTheTypedPathAndKeepTheRoot)
{
    Tedititemform form(Path("docs"), false);
    struct Case
    {
        QString typed;
        QString chosen;
        QString startedIn;
        QString result;
    };
    // An empty box starts in docs, the folder given to the window, and the chosen "data/" loses
    // its trailing slash. Blanks before data/sub are ignored, and a chosen "/" stays "/". For
    // data/sub/missing the chooser starts in data/sub, and an empty answer keeps the typed text.
    // For /nowhere/at/all it starts in docs and takes /tmp.
    const Case cases[] = {
        {QString(), Path("data") + QStringLiteral("/"), Path("docs"), Path("data")},
        {QStringLiteral("  ") + Path("data/sub"), QStringLiteral("/"), Path("data/sub"), QStringLiteral("/")},
        {Path("data/sub/missing"), QString(), Path("data/sub"), Path("data/sub/missing")},
        {QStringLiteral("/nowhere/at/all"), QStringLiteral("/tmp"), Path("docs"), QStringLiteral("/tmp")},
    };
    for (const Case &c : cases) {
        choosers_.requests.clear();
        form.Edit1->setText(c.typed);
        choosers_.AnswerNext(c.chosen);
        form.browseforfolderbuttton->click();
        ASSERT_EQ(choosers_.requests.size(), 1u);
        EXPECT_EQ(choosers_.requests[0].title, u"Select folder to backup:");
        EXPECT_EQ(choosers_.requests[0].filterOrNewFolder, u"");
        EXPECT_EQ(choosers_.requests[0].initialFolder, c.startedIn) << c.typed.toStdString();
        EXPECT_EQ(form.Edit1->text(), c.result) << c.typed.toStdString();
    }
    choosers_.requests.clear();
    // The destination chooser passes "new folder" where the source chooser passed an empty string.
    choosers_.AnswerNext(Path("docs"));
    form.browsebuttton2->click();
    EXPECT_EQ(choosers_.requests[0].title, u"Select your backup destination:");
    EXPECT_EQ(choosers_.requests[0].filterOrNewFolder, u"new folder");
    EXPECT_EQ(form.Edit2->text(), Path("docs"));

    choosers_.requests.clear();
    // With the source box empty, the file chooser starts in docs and the box takes the whole
    // chosen path.
    form.Edit1->clear();
    choosers_.AnswerNext(Path("data/tool"));
    form.browseforfilebutton->click();
    EXPECT_EQ(choosers_.requests[0].title, u"Select file to backup");
    EXPECT_EQ(choosers_.requests[0].filterOrNewFolder, u"All files|*.*");
    EXPECT_EQ(choosers_.requests[0].initialFolder, Path("docs"));
    EXPECT_EQ(form.Edit1->text(), Path("data/tool"));
}

TEST_F(ItemEditor, CopyFromLastItemTakesEveryField)
{
    titemrecord first;
    first.title = QStringLiteral("First");
    titemrecord last;
    last.title = QStringLiteral("Tool");
    last.source = Path("data/tool");
    last.dest = QStringLiteral("--all");
    last.btype = kCopyIfNewer;
    last.recurse = false;
    last.itemenabled = false;
    last.propagatedeletions = propagateonce;
    last.executefile = true;
    // With two items the copy must come from the last, not the first. Comparing through
    // ChoicesFromRecord covers every field, and executefile being true switches the window to
    // execute mode.
    const tbackupgroup working{first, last};
    Tedititemform form(Path("docs"), false);
    form.SetWorkingItems(&working);
    form.show();
    form.copybutton->click();
    ItemEditorChoices expected = ChoicesFromRecord(last);
    EXPECT_EQ(form.Choices(), expected);
    EXPECT_EQ(form.sourcelabel->text(), u"File to execute:");
}

TEST_F(ItemEditor, LineBreaksInTheBoxesBecomeBlanks)
{
    Tedititemform form(Path("docs"), false);
    // A newline becomes one blank, and "\r\n" becomes two, one per character, as "/a  b" shows.
    // insert is filtered as well as setText.
    form.nameedit->setText(QStringLiteral("Two\nlines"));
    form.Edit1->insert(QStringLiteral("/a\r\nb"));
    EXPECT_EQ(form.nameedit->text(), u"Two lines");
    EXPECT_EQ(form.Edit1->text(), u"/a  b");
}

TEST_F(ItemEditor, RegistryModeLocksEverythingButDestinationAndErunt)
{
    Tedititemform form(Path("docs"), true);
    titemrecord entry;
    entry.title = QStringLiteral("System Registry");
    // The stored source carries a "-FIXED-" prefix; the box is expected to show only the path
    // after it.
    entry.source = QStringLiteral("-FIXED-") + Path("data/tool");
    entry.dest = Path("docs");
    const int normalLeft = form.Edit1->x();
    form.ArrangeForRegistry(Path("data/tool"), entry, true);
    form.show();
    EXPECT_EQ(form.Edit1->text(), Path("data/tool"));
    // The source box moves 64 pixels right and loses 64 in width, so its right edge stays level
    // with the destination box.
    EXPECT_EQ(form.Edit1->x(), normalLeft + 64);
    EXPECT_EQ(form.Edit1->width(), form.Edit2->width() - 64);
    EXPECT_TRUE(form.nameedit->isReadOnly());
    EXPECT_EQ(form.sourcelabel->text(), u"Location of ERUNT.EXE:");
    EXPECT_EQ(form.Label2->text(), u"Parameters:");
    EXPECT_EQ(form.Edit2->toolTip(), u"Folder location to backup the registry");
    EXPECT_TRUE(form.executerb->isChecked());
    EXPECT_TRUE(form.prevvercb->isChecked());
    EXPECT_FALSE(form.prevvercb->isEnabled());
    EXPECT_TRUE(form.enabledcb->isChecked());
    for (QWidget *off :
         std::initializer_list<QWidget *>{form.filerb, form.executerb, form.plainrb, form.newerrb,
                                          form.noproprb, form.proponcerb, form.proprb, form.copybutton})
        EXPECT_FALSE(off->isEnabled());
    for (QWidget *hidden : std::initializer_list<QWidget *>{form.browseforfolderbuttton, form.browsebuttton2,
                                                            form.advancedoptionscb, form.propagategp})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());

    // The ERUNT chooser starts in data, the folder of the path in the box, and an empty answer
    // leaves the box unchanged.
    choosers_.AnswerNext(QString());
    form.browseforfilebutton->click();
    ASSERT_EQ(choosers_.requests.size(), 1u);
    EXPECT_EQ(choosers_.requests[0].title, u"Select location of ERUNT.EXE");
    EXPECT_EQ(choosers_.requests[0].filterOrNewFolder, u"ERUNT.EXE|ERUNT.EXE|All files|*.*");
    EXPECT_EQ(choosers_.requests[0].initialFolder, Path("data"));
    EXPECT_EQ(form.Edit1->text(), Path("data/tool"));

    // An empty ERUNT location is no problem here; the destination is not asked about for this item.
    form.Edit1->clear();
    form.okbutton->click();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
} // namespace tessel::dialogs
