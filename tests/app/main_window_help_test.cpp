/*
 * Drives the main window's Help menu, its F1 key and its About dialog. Each test gets a fixture
 * that points the program folder at a fresh temporary folder and empties the per-user data folder
 * under XDG_CONFIG_HOME, both before and after the test. The help tests either put a small HTML
 * file where the window looks for it or put a folder of that name there. They then check what the
 * help component builds, and ScriptedMessages records any message box in place of showing it. One
 * test runs the real event loop to check that closing the main window ends it while help is still
 * open.
 */
#include "app/main_window.h"

#include "common/program_folders.h"
#include "help/viewer/help_component.h"
#include "help/viewer/help_display.h"
#include "support/scripted_messages.h"
#include "widgets/about_dialog.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

// A main window whose program folder is a fresh temporary folder, where a help file can be put.
class MainWindowHelp : public ::testing::Test
{
protected:
    MainWindowHelp()
    {
        // Set before any TForm1 is built, so every window in these tests looks for its help file
        // in the temporary folder.
        SetProgramFolder(programFolder.path());
        dataFolder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/QuorlanSoftware/TesselBackup";
        // Removed first so that settings left by an earlier test never reach this test's window;
        // the destructor removes the folder again.
        QDir(dataFolder).removeRecursively();
        QDir().mkpath(dataFolder);
    }
    ~MainWindowHelp() override { QDir(dataFolder).removeRecursively(); }

    void WriteHelpFile()
    {
        QFile file(HelpFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One anchored section whose body text "Text" is what the F1 test later finds in the help
        // display.
        file.write("<a name=\"Contents:First\"></a><h2>First</h2><p>Text</p>");
    }
    QString HelpFile() const { return programFolder.filePath("Quortessel_help.html"); }

    test::ScriptedMessages messages;
    QTemporaryDir programFolder;
    QString dataFolder;
};

TEST_F(MainWindowHelp, HelpMenuHoldsHelpAndAbout)
{
    TForm1 window({});
    const QList<QAction *> menus = window.menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.last()->text(), "&Help");
    QStringList entries;
    // Separators are turned into "-" so that the expected list also shows where the menu is
    // divided.
    for (QAction *entry : window.menus().Help1->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(entries, QStringList({"Help", "-", "About"}));
}

TEST_F(MainWindowHelp, F1OpensHelpFromAnywhereAndShiftF1DoesNot)
{
    WriteHelpFile();
    TForm1 window({});
    window.show();
    QApplication::setActiveWindow(&window);
    window.groupslb->setFocus();

    // F1 with Shift or with Ctrl must not open help: HelpDialogCreated stays false, so not even a
    // hidden dialog was built.
    QTest::keyClick(window.groupslb, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_FALSE(window.kxHelpDialog1->HelpDialogCreated());
    QTest::keyClick(window.groupslb, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_FALSE(window.kxHelpDialog1->HelpDialogCreated());

    QTest::keyClick(window.groupslb, Qt::Key_F1);
    ASSERT_TRUE(window.kxHelpDialog1->Visible());
    help::Thelpdialog *help = window.kxHelpDialog1->HelpDialog();
    EXPECT_EQ(help->windowTitle(), "Quorlan's Tessel Backup Help");
    EXPECT_TRUE(help->HelpDisplay->toPlainText().contains("Text"));
    // No message box is shown on the way, since the help file exists.
    EXPECT_TRUE(messages.shown.empty());

    // Again while it is open: the same window comes forward.
    window.menus().Help2->trigger();
    // Equal pointers prove the open dialog was brought forward and no second one was built.
    EXPECT_EQ(window.kxHelpDialog1->HelpDialog(), help);
    help->close();
}

TEST_F(MainWindowHelp, ClosingTheMainWindowWithHelpOpenEndsTheProgram)
{
    WriteHelpFile();
    TForm1 window({});
    window.show();
    window.showhelp();
    ASSERT_TRUE(window.kxHelpDialog1->Visible());
    // As the program runs: the event loop ends when its window closes, not when help closes too.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    // If closing the window failed to end the loop, this exits it with 7 after five seconds, so
    // the expectation of 0 fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(MainWindowHelp, AMissingHelpFileIsNamed)
{
    TForm1 window({});
    window.showhelp();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "File not found");
    // The detail carries the full path that was looked for, so the message tells where the file is
    // expected.
    EXPECT_EQ(messages.shown[0].detail, HelpFile());
    EXPECT_FALSE(window.kxHelpDialog1->HelpDialogCreated());

    ASSERT_TRUE(QDir().mkdir(HelpFile())); // a folder of that name is no help file
    window.showhelp();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].detail, HelpFile());
    EXPECT_FALSE(window.kxHelpDialog1->HelpDialogCreated());
}

TEST_F(MainWindowHelp, AboutShowsTheProgramAndItsDataFolder)
{
    TForm1 window({});
    QString product;
    QString folder;
    // About runs modally, so this check is queued to run inside its loop: it reads the fields,
    // then clicking OK ends the dialog and trigger() returns.
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<widgets::TAboutForm *>(QApplication::activeModalWidget());
        if (!about)
            return;
        product = about->productname->text() + ' ' + about->version->text();
        folder = about->pathedit->text();
        about->OKButton->click();
    });
    window.menus().About1->trigger();
    EXPECT_EQ(product, "Quorlan's Tessel Backup 1.85");
    // The shown folder is the settings file's path cut after its last slash, keeping the slash:
    // "/x/y/data.ini" gives "/x/y/".
    EXPECT_EQ(folder, window.state().datafilename.left(window.state().datafilename.lastIndexOf('/') + 1));
    EXPECT_TRUE(folder.endsWith('/'));
}

} // namespace
} // namespace tessel::app
