/*
 * Tests of the main backup window, each driven through its widgets, menus and keys. Before
 * building a TForm1, a test writes a settings text with PreparedDataFolder, because the window
 * reads its groups, checks, priority and place as it is constructed. The test then compares what
 * the window shows, or the bytes it writes back, with what it expects. Scripted message boxes,
 * folder choosers and modal-window closers or answerers stand in for the user. A RunFixture
 * supplies real files, so backups, previews and command-line runs can be checked by what lands on
 * disk.
 */
#include "app/main_window.h"

#include "prepared_data_folder.h"

#include "common/choosers.h"
#include "common/program_folders.h"
#include "config/group_table.h"
#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

QByteArray Crlf(const QByteArray &lines)
{
    // Every "\n" becomes "\r\n", so "a\nb\n" turns into "a\r\nb\r\n"; the settings texts below are
    // written with plain "\n" and compared in this form.
    QByteArray text = lines;
    text.replace("\n", "\r\n");
    return text;
}

using tessel::test::PreparedDataFolder;

// The fields shared by every item that has no source or destination, kept in one place so every
// settings text lists them in the same order.
const QByteArray kItemTail =
    "ExecuteFile: 0; Source: ; Dest: ; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; "
    "CopyType: 0; PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;";

QByteArray SettingsWith(const QByteArray &interface)
{
    // Builds a full settings file around the given Interface lines. Group0 holds "My Docs" and
    // "Letters", and Group1 holds "Photos", so the window lists three rows once the registry entry
    // is put in front.
    return Crlf("[Information]\nProgram=Quorlan's Tessel Backup\nVersion=1.85\n[Interface]\n" + interface +
                "[Group0]\nItem0=Title: My Docs; " + kItemTail +
                "\nItem1=Title: Letters; ExecuteFile: 0; Source: /home/a/Letters; Dest: /backup; Enabled: 1; "
                "Recurse: 1; KeepPreviousVersions: 0; CopyType: 1; PropagateDeletions: 2; KeepAtMost: 0; "
                "ThinOutCopies: 0;\n"
                "[Group1]\nItem0=Title: Photos; " +
                kItemTail + "\n");
}

TEST(MainWindow, ShowsTheSavedGroupsAndWritesThemBackOnQuit)
{
    test::ScriptedMessages messages;
    // CheckedGroups=01 marks the file's second group, Photos; Priority=1 is checked below as the
    // High menu entry.
    const QByteArray original = SettingsWith("CheckedGroups=01\nPriority=1\nShowAdvancedOptions=1\n"
                                             "VerboseLogging=0\nTop=40\nLeft=30\nHeight=640\nWidth=530\n");
    PreparedDataFolder folder(original);
    {
        // The empty list is the window's command-line arguments; without any, no unattended run is
        // set up.
        TForm1 form({});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorlan's Tessel Backup"));
        // The window's list has one more row than the file has groups, because the registry entry
        // sits at row 0.
        ASSERT_EQ(form.groupslb->count(), 3);
        const QStringList expectedRows = {"System Registry", "My Docs", "Photos"};
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(form.groupslb->lineText(row), expectedRows[row]);
        // The file's marks belong to its own groups; the registry entry in front starts unchecked.
        EXPECT_FALSE(form.groupslb->isChecked(0));
        EXPECT_FALSE(form.groupslb->isChecked(1));
        // The file's "01" shifts down by one row: row 1 (My Docs) takes the 0 and row 2 (Photos)
        // takes the 1.
        EXPECT_TRUE(form.groupslb->isChecked(2));
        EXPECT_EQ(form.groupslb->currentRow(), 0);
        EXPECT_EQ(form.pos(), QPoint(30, 40));
        EXPECT_EQ(form.size(), QSize(530, 640));
        EXPECT_TRUE(form.menus().High1->isChecked());
        EXPECT_FALSE(form.pausebutton->isVisible());
        EXPECT_EQ(form.quitbutton->text(), QStringLiteral("&Quit"));
        EXPECT_FALSE(form.state().unattendedrun);

        // After these changes the rows read checked, unchecked, unchecked, which the save below
        // must write as CheckedGroups=100.
        form.groupslb->setChecked(0, true);
        form.groupslb->setChecked(2, false);
        form.menus().Low1->trigger();
        form.move(50, 60);
        form.resize(560, 650);
        // Quit both hides the window and writes the settings, which are compared after the block
        // ends and the form is destroyed.
        QTest::mouseClick(form.quitbutton, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(messages.shown.empty());
    // The registry entry now stands in front as Group0; the file's groups follow in their order. Every
    // section after the first follows an empty line.
    QByteArray groups = SettingsWith(QByteArray());
    // The order of these replacements matters: renaming Group1 to Group2 first keeps the second
    // rename from turning the new Group1 into Group2 as well.
    groups = groups.mid(groups.indexOf("[Group0]"))
                 .replace("[Group1]", "[Group2]")
                 .replace("[Group0]", "[Group1]");
    const QByteArray registryDestination =
        (QDir::homePath() + QStringLiteral("/Documents/") + RegistryBackupFolderName()).toUtf8();
    // Keys that were absent from the loaded file, such as NotifyOnFailure and DeletionGuard, are
    // written out too, with the values given here.
    QByteArray expected =
        Crlf(QByteArray("[Information]\nProgram=Quorlan's Tessel Backup\nVersion=1.85\n[Interface]\n"
                        "CheckedGroups=100\nPriority=0\nShowAdvancedOptions=1\nVerboseLogging=0\n"
                        "NotifyOnFailure=1\nNotifyOnSuccess=0\nDeletionGuard=50\nLinkUnchangedCopies=1\n"
                        "Top=60\nLeft=50\nHeight=650\nWidth=560\n"
                        "[Group0]\nItem0=Title: System Registry; ExecuteFile: 0; Source: -FIXED-; Dest: ")
                 .append(registryDestination)
                 .append("; Enabled: 0; Recurse: 0; KeepPreviousVersions: 1; CopyType: 0; "
                         "PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n")) +
        groups;
    // Only headers that follow a line end get the blank line, so the first "[Information]" stays
    // at the very start of the file.
    expected.replace("\r\n[", "\r\n\r\n[");
    EXPECT_EQ(folder.Read(folder.SettingsFile()).toStdString(), expected.toStdString());
    // The file as it was before the save is kept beside it with a "_bak" suffix.
    EXPECT_EQ(folder.Read(folder.SettingsFile() + QStringLiteral("_bak")).toStdString(),
              original.toStdString());
}

TEST(MainWindow, SavedPlaceOffTheScreenIsPulledBack)
{
    // A position of 5000,5000 lies outside any ordinary screen, so the window must be moved back
    // onto it.
    PreparedDataFolder folder(SettingsWith("Top=5000\nLeft=5000\nHeight=620\nWidth=500\n"));
    TForm1 form({});
    const QSize screen = form.screen()->size();
    // Pulled back with the size the window had before the stored size applied: its designed size.
    const QSize designed(517, 631 + form.menuBar()->sizeHint().height());
    // On a 1920 by 1080 screen with a 20-pixel menu bar, the window goes to 1403,429, so the
    // designed-size window's corner meets the screen's corner.
    EXPECT_EQ(form.pos(), QPoint(screen.width() - designed.width(), screen.height() - designed.height()));
    EXPECT_EQ(form.size(), QSize(500, 620));
}

TEST(MainWindow, StatusAreaFollowsTheListWhenResized)
{
    // An empty settings text leaves the window with its built-in layout.
    PreparedDataFolder folder{QByteArray()};
    TForm1 form({});
    form.show();
    for (const QSize size : {QSize(517, 660), QSize(700, 900), QSize(400, 600)}) {
        SCOPED_TRACE(size.width());
        form.resize(size);
        const QWidget *client = form.centralWidget();
        const QRect list = form.groupslb->geometry();
        // The list keeps a fixed 139-pixel right margin and an 86-pixel bottom margin at each of
        // the three sizes, so the status area below it moves with the list's bottom edge.
        EXPECT_EQ(client->width() - list.right() - 1, 139);
        EXPECT_EQ(client->height() - list.bottom() - 1, 86);
        EXPECT_EQ(form.itemlabel->y(), list.bottom() + 1 + 5);
        EXPECT_EQ(form.copyinglabel->y(), form.itemlabel->y() + form.itemlabel->height() + 2);
        // The file label sits 4 pixels below the status word and not beside its bottom, so the two
        // share a line.
        EXPECT_EQ(form.filelabel->y(), form.copyinglabel->y() + 4);
        EXPECT_EQ(form.pb->y(), form.copyinglabel->y() + form.copyinglabel->height());
        EXPECT_EQ(form.numfileslabel->y(), form.pb->y() + form.pb->height() + 3);
        EXPECT_EQ(form.pb->width(), form.width() - 64);
        EXPECT_EQ(form.filelabel->width(), client->width() - form.filelabel->x() - 16);
        EXPECT_EQ(form.quitbutton->x() + form.quitbutton->width(), client->width() - 16);
        // The whole status area stays inside the window.
        form.runView().updatenumfileslabel(1234);
        EXPECT_TRUE(form.numfileslabel->isVisible());
        EXPECT_LE(form.numfileslabel->geometry().bottom(), client->height())
            << form.numfileslabel->text().toStdString();
    }
}

TEST(MainWindow, StatusWordIsShownWhole)
{
    PreparedDataFolder folder{QByteArray()};
    TForm1 form({});
    form.show();
    // Each word is shown in turn, and the label must grow wide enough for the longest one without
    // cutting it.
    for (const QString &word :
         {QStringLiteral("Comparing"), QStringLiteral("Copying: "), QStringLiteral("Deleting: ")}) {
        form.runView().showcopying(word);
        EXPECT_TRUE(form.copyinglabel->isVisible());
        EXPECT_EQ(form.copyinglabel->text(), word);
        EXPECT_GE(form.copyinglabel->width(), form.copyinglabel->fontMetrics().horizontalAdvance(word));
    }
}

TEST(MainWindow, ClosingIsRefusedWhileBackingUp)
{
    PreparedDataFolder folder{QByteArray()};
    TForm1 form({});
    form.show();
    // The flag is set directly, without a real run, so only the close handling is tested.
    form.runstate().backingup = true;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    form.runstate().backingup = false;
    EXPECT_TRUE(form.close());
}

TEST(MainWindow, GroupMenuOffersTheVariantsOnlyForOrdinaryGroups)
{
    // An empty CheckedGroups leaves every row unchecked; only the right-click menu is under test.
    PreparedDataFolder folder(SettingsWith("CheckedGroups=\n"));
    TForm1 form({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget *rows = form.groupslb->viewport();
    // Row 0 comes after row 1, so its pass sees the same popup after the ordinary row has shown
    // every entry.
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        const QPoint onRow = form.groupslb->rowRect(row).center();
        // A right click both selects the row under the cursor and opens the group menu.
        QTest::mouseClick(rows, Qt::RightButton, Qt::NoModifier, onRow);
        EXPECT_EQ(form.groupslb->currentRow(), row);
        ASSERT_TRUE(form.menus().PopupMenu1->isVisible());
        // Row 0 is the registry entry; it offers only the plain "run now" entry.
        const bool ordinary = row != 0;
        EXPECT_TRUE(form.menus().Runthisbackupgroupnow1->isVisible());
        EXPECT_EQ(form.menus().N4->isVisible(), ordinary);
        EXPECT_EQ(form.menus().Runthisbackupgroupnowwithsynch1->isVisible(), ordinary);
        EXPECT_EQ(form.menus().Runthisbackupgroupnowwithtimestamp1->isVisible(), ordinary);
        EXPECT_EQ(form.menus().Previewthisbackupgroup1->isVisible(), ordinary);
        form.menus().PopupMenu1->hide();
    }
}

TEST(MainWindow, BackupWithNothingCheckedAsksForACheckMark)
{
    test::ScriptedMessages messages;
    // With "00" and the registry row unchecked from the start, no row carries a check mark.
    PreparedDataFolder folder(SettingsWith("CheckedGroups=00\n"));
    TForm1 form({});
    form.show();
    QTest::mouseClick(form.backupbutton, Qt::LeftButton);
    // Enter in the list presses the Backup button too; the second request asks again instead of beeping.
    form.groupslb->setFocus();
    QTest::keyClick(form.groupslb, Qt::Key_Return);
    // Both presses must show the same notice, and neither may start a run.
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto &shown : messages.shown)
        EXPECT_EQ(shown.message, QStringLiteral("You need to mark at least one group with a check mark."));
    EXPECT_FALSE(form.runstate().backingup);
}

} // namespace
} // namespace tessel::app

namespace tessel::app {
namespace {

using test::ModalWindowCloser;

// Files and a settings file whose group "Docs" copies the tree into a destination folder.
struct RunFixture
{
    // Temporary folder holding source and backup; it and its contents are removed when the fixture
    // is destroyed.
    QTemporaryDir root;
    QByteArray Settings() const
    {
        // CheckedGroups=10 marks Docs, which shows as row 1; its Tree item copies root/source into
        // root/backup with CopyType 1, while Empty has no source.
        return Crlf("[Interface]\nCheckedGroups=10\n[Group0]\nItem0=Title: Docs; " + kItemTail +
                    "\nItem1=Title: Tree; ExecuteFile: 0; Source: " + root.path().toUtf8() +
                    "/source; Dest: " + root.path().toUtf8() +
                    "/backup; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 1; "
                    "PropagateDeletions: 0; KeepAtMost: 0; ThinOutCopies: 0;\n"
                    "[Group1]\nItem0=Title: Empty; " +
                    kItemTail + "\n");
    }
    RunFixture()
    {
        // Creating source/sub also creates source, so both files below have their folders.
        QDir().mkpath(root.path() + QStringLiteral("/source/sub"));
        for (const char *name : {"/source/one.txt", "/source/sub/two.txt"}) {
            QFile file(root.path() + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file's contents are its own name, which gives two small files to copy.
            file.write(name);
        }
    }
};

TEST(MainWindow, AltPPressesPauseWhileItIsShownAndOpensPriorityOtherwise)
{
    test::ScriptedMessages messages;
    PreparedDataFolder folder{QByteArray()};
    TForm1 form({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();

    // As during a run: the Pause button is shown. The menu shares its access key.
    form.pausebutton->show();
    // Any modal window that opens is closed and its title recorded, so the loop counts one title
    // per press.
    ModalWindowCloser closer;
    for (int press = 0; press < 2; ++press) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        // Each Alt+P must open exactly one more modal window, which the closer then dismisses; the
        // wait allows up to 5 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closer.titles.size() == press + 1; }, 5000)) << press;
    }
    // While Pause is shown, the access key went to the button and not to the Priority menu.
    EXPECT_FALSE(form.menus().Priority1->isVisible());

    form.pausebutton->hide();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // With Pause hidden, the same key opens the Priority menu.
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.menus().Priority1->isVisible(); }, 5000));
    form.menus().Priority1->hide();
}

TEST(MainWindow, GroupPreviewChangesNothingAndItsRunButtonStartsTheRealRun)
{
    test::ScriptedMessages messages;
    RunFixture tree;
    PreparedDataFolder folder(tree.Settings());
    TForm1 form({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Row 1 is Docs; the preview entry acts on the current row.
    form.groupslb->setCurrentRow(1);
    const QString copy = tree.root.path() + QStringLiteral("/backup/source/sub/two.txt");
    // First pass cancels the preview, second accepts it; the copy must appear only in the second.
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run);
        QStringList summaries;
        // Dialogs other than the preview, such as the results window, are simply accepted. The
        // preview's summary is recorded, and its Run button is taken or refused according to the
        // pass.
        test::ModalWindowAnswerer answerer([&](QDialog *dialog) {
            if (dialog->objectName() != QLatin1String("previewform"))
                return dialog->accept();
            summaries.append(dialog->findChild<QLabel *>()->text());
            // Checked while the preview is still open: nothing may have been copied before the
            // user decides.
            EXPECT_FALSE(QFileInfo::exists(copy)); // the preview has written nothing
            run ? dialog->accept() : dialog->reject();
        });
        form.menus().Previewthisbackupgroup1->trigger();
        const QStringList titles = answerer.titles;
        ASSERT_FALSE(summaries.isEmpty());
        // Two new files, one.txt and sub/two.txt, are counted from the fixture.
        EXPECT_TRUE(summaries.front().startsWith(QStringLiteral("New files to copy: 2 ")))
            << summaries.front().toStdString();
        EXPECT_EQ(titles.front(), QStringLiteral("Preview of backup group \"Docs\""));
        EXPECT_EQ(QFileInfo::exists(copy), run);
        // The results window appears only when the preview leads to a real run.
        EXPECT_EQ(titles.contains(QStringLiteral("Backup Results")), run);
        EXPECT_FALSE(form.runstate().backingup);
        EXPECT_EQ(form.quitbutton->text(), QStringLiteral("&Quit"));
    }
}

TEST(MainWindow, BackupButtonRunsTheCheckedGroupsAndEndsWithTheResults)
{
    test::ScriptedMessages messages;
    RunFixture tree;
    PreparedDataFolder folder(tree.Settings());
    TForm1 form({});
    form.show();
    ASSERT_TRUE(form.groupslb->isChecked(1));

    ModalWindowCloser closer;
    // The run has ended by the time the click returns, so its results can be checked at once.
    QTest::mouseClick(form.backupbutton, Qt::LeftButton);

    // The copy keeps the source folder's own name under the destination, which gives
    // backup/source/sub/two.txt.
    EXPECT_TRUE(QFileInfo::exists(tree.root.path() + QStringLiteral("/backup/source/sub/two.txt")));
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Backup Results")});
    EXPECT_TRUE(messages.shown.empty());
    // Back to idle: the run's traces are gone from the window.
    EXPECT_FALSE(form.runstate().backingup);
    EXPECT_EQ(form.quitbutton->text(), QStringLiteral("&Quit"));
    EXPECT_FALSE(form.pausebutton->isVisible());
    EXPECT_TRUE(form.itemlabel->text().isEmpty());
    EXPECT_TRUE(form.numfileslabel->text().isEmpty());
    EXPECT_EQ(form.pb->value(), 0);
}

} // namespace
} // namespace tessel::app

namespace tessel::app {
namespace {

using test::ScriptedChoosers;

// A settings file to import, written in its own folder; its path.
QString WriteImportFile(const QTemporaryDir &folder, const QByteArray &lines)
{
    // The file lives in a folder apart from the data folder, so importing reads it from outside.
    const QString path = folder.path() + QStringLiteral("/other.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Crlf(lines));
    return path;
}

TEST(MainWindow, ExportWritesTheWindowsCurrentChecks)
{
    test::ScriptedMessages messages;
    ScriptedChoosers choosers;
    QTemporaryDir target;
    // The next folder request is answered with this temporary folder.
    choosers.AnswerNext(target.path());
    PreparedDataFolder folder(SettingsWith("CheckedGroups=00\n"));
    TForm1 form({});
    form.show();
    // Rows now read unchecked, unchecked, checked, to be exported as "001": the export takes the
    // window's checks and not the file's "00".
    form.groupslb->setChecked(2, true);

    form.menus().Exportsettings1->trigger();
    ASSERT_EQ(choosers.requests.size(), 1u);
    EXPECT_EQ(choosers.requests[0].title, QStringLiteral("Export backup settings to folder:"));
    const QByteArray exported = folder.Read(target.path() + QStringLiteral("/Backupdata.ini"));
    // The export writes a mark for each of the window's three rows, the registry row included.
    EXPECT_TRUE(exported.contains("CheckedGroups=001\r\n")) << exported.toStdString();
    ASSERT_EQ(messages.shown.size(), 1u);
    // The notice places two carriage returns between its text and the exported file's path.
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Backup settings have been exported as: \r\r") +
                                             target.path() + QStringLiteral("/Backupdata.ini"));
}

TEST(MainWindow, ImportReplacesTheListAndSavesTheCurrentSettingsFirst)
{
    test::ScriptedMessages messages;
    ScriptedChoosers choosers;
    QTemporaryDir source;
    // The imported file has one group, marked by "1", and Priority=0, which should leave Low
    // checked afterwards.
    choosers.AnswerNext(WriteImportFile(
        source,
        "[Interface]\nCheckedGroups=1\nPriority=0\n[Group0]\nItem0=Title: Imported; " + kItemTail + "\n"));
    PreparedDataFolder folder(SettingsWith("CheckedGroups=00\n"));
    TForm1 form({});
    form.show();
    // Row 1 is checked only on screen, so CheckedGroups=010 on disk proves the settings were saved
    // before the import replaced them.
    form.groupslb->setChecked(1, true);
    // Answers the import's warning question with yes, so the import goes ahead.
    messages.AnswerNext(true);
    QStringList rowsWhileTold;
    // Captures the list's rows when a message is shown, to learn what the user sees while reading
    // it.
    messages.onShow = [&](const test::ScriptedMessages::Shown &) {
        for (int row = 0; row < form.groupslb->count(); ++row)
            rowsWhileTold << form.groupslb->lineText(row);
    };

    form.menus().Importsettings1->trigger();
    // The list already shows the imported groups while the success message is read.
    EXPECT_EQ(rowsWhileTold, QStringList({"System Registry", "Imported"}));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].message.startsWith(QStringLiteral("Warning: By importing")));
    ASSERT_EQ(form.groupslb->count(), 2);
    EXPECT_EQ(form.groupslb->lineText(0), QStringLiteral("System Registry"));
    EXPECT_EQ(form.groupslb->lineText(1), QStringLiteral("Imported"));
    // The imported "1" marks the imported group, which sits at row 1 behind the registry entry.
    EXPECT_FALSE(form.groupslb->isChecked(0));
    EXPECT_TRUE(form.groupslb->isChecked(1));
    // After the list is rebuilt, no row is current.
    EXPECT_EQ(form.groupslb->currentRow(), -1);
    EXPECT_TRUE(form.menus().Low1->isChecked());
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().message,
              QStringLiteral("Backup settings have been successfully imported"));
    // What was on screen before the import is on disk now.
    EXPECT_TRUE(folder.Read(folder.SettingsFile()).contains("CheckedGroups=010\r\n"));
}

TEST(MainWindow, CommandsThatChangeGroupsOrSettingsOnlyBeepDuringARun)
{
    // A run lets the window's messages run between files, so every menu can be chosen in the middle
    // of it; none of these may change what the run is working through.
    test::ScriptedMessages messages;
    ScriptedChoosers choosers;
    QTemporaryDir source;
    choosers.AnswerNext(WriteImportFile(source, "[Group0]\nItem0=Title: Imported; " + kItemTail + "\n"));
    PreparedDataFolder folder(SettingsWith("CheckedGroups=011\n"));
    TForm1 form({});
    form.show();
    {
        // Prefilled log whose contents must survive the Clear log command.
        QFile log(form.state().logfilename);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("the run's first lines\r\n");
    }
    // A run is faked by the flag alone; no files are copied.
    form.runstate().backingup = true;
    // A yes is queued for every question that might come, so any command that wrongly went ahead
    // would change something visible instead of stopping at a refusal.
    for (int i = 0; i < 4; ++i)
        messages.AnswerNext(true);

    form.menus().Importsettings1->trigger();
    form.menus().Low1->trigger();
    form.menus().Clearlog1->trigger();
    // The timer's handler is called directly, as if an unattended run's start had come due.
    form.Timer1Timer();
    QTest::keyClick(form.groupslb, Qt::Key_Return);
    form.groupslb->setCurrentRow(1);
    form.menus().Runthisbackupgroupnow1->trigger();
    EXPECT_FALSE(form.close());

    // Nothing may have asked, told or offered a chooser: each command only beeped.
    EXPECT_TRUE(choosers.requests.empty());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(form.groupslb->count(), 3);
    EXPECT_EQ(form.groupslb->lineText(1), QStringLiteral("My Docs"));
    EXPECT_TRUE(form.menus().High1->isChecked());
    EXPECT_FALSE(form.menus().Low1->isChecked());
    // The log still holds exactly its first lines, so Clear log did nothing.
    EXPECT_EQ(folder.Read(form.state().logfilename), "the run's first lines\r\n");
    EXPECT_TRUE(form.isVisible());
    form.runstate().backingup = false;
    // Once the run is over the same commands work again.
    form.menus().Low1->trigger();
    EXPECT_TRUE(form.menus().Low1->isChecked());
}

} // namespace
} // namespace tessel::app

namespace tessel::app {
namespace {

TEST(MainWindow, CommandLineRunWaitsForTheWindowOnlyWhenThereIsOne)
{
    PreparedDataFolder folder(SettingsWith("CheckedGroups=00\n"));
    // A group name given as an argument sets up an unattended run started by Timer1.
    TForm1 form({QStringLiteral("docs")});
    ASSERT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    // Nobody sees a window without a display, so there is nothing to wait for.
    form.SetWithoutDisplay(true);
    // The timer keeps running but now fires at once; it is stopped below so no run starts during
    // the test.
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 0);
    form.Timer1->stop();
}

TEST(MainWindow, CommandLineRunEndsWithTheCompletionMessageAndNoResultsWindow)
{
    // Fixes the default locale so that the message text compared below does not depend on the
    // machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::ScriptedMessages messages;
    RunFixture tree;
    PreparedDataFolder folder(tree.Settings());
    ModalWindowCloser closer;
    // "docs" picks the group titled "Docs" despite the different case, since two files get copied;
    // "LatestOnly" is repeated in the message's command line.
    TForm1 form({QStringLiteral("docs"), QStringLiteral("LatestOnly")});
    EXPECT_TRUE(form.state().unattendedrun);
    EXPECT_TRUE(form.Timer1->isActive());
    form.show();

    // The run starts on the timer, a second after start-up, and ends with the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.empty(); }, 30000));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Automated backup has been completed."));
    EXPECT_EQ(
        messages.shown[0].detail,
        QStringLiteral("A backup has been completed, initiated from either the command line or a link.\r\r"
                       "2 files copied.\r\rCommand line was: \"docs\" LatestOnly "));
    // The completion message is placed 170 pixels right of and 200 pixels below the window's
    // corner.
    EXPECT_EQ(messages.shown[0].x, form.x() + 170);
    EXPECT_EQ(messages.shown[0].y, form.y() + 200);
    // An unattended run shows no results window, so the closer must have caught nothing.
    EXPECT_TRUE(closer.titles.isEmpty()) << closer.titles.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(form.state().unattendedrun);
    EXPECT_EQ(form.quitbutton->text(), QStringLiteral("&Quit"));
    // A run with no failures ends with exit status 0, and the window stays open.
    EXPECT_EQ(form.ExitStatus(), 0);
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace tessel::app
