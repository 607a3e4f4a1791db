/*
 * Tests the about dialog that TkxAboutDialog::CreateForm builds: the texts it shows from its
 * fields, the parts it hides when version, data folder or address are empty, the links it hands to
 * the launcher, and closing by keyboard. Each test starts from ProgramsAbout, changes fields, then
 * calls CreateForm for a fresh form.
 */
#include "widgets/about_dialog.h"

#include "common/shell.h"
#include "widgets/url_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "support/recording_launcher.h"

#include <gtest/gtest.h>

namespace tessel::widgets {
namespace {

TkxAboutDialog ProgramsAbout()
{
    TkxAboutDialog about;
    about.ProgramName = QStringLiteral("Quorlan's Tessel Backup");
    about.VersionString = QStringLiteral("1.85");
    about.FilesLocationText = QStringLiteral("Personal backup settings and log file location");
    // The 80-character run puts the start and the end of the path far apart, for the checks of the
    // arrow buttons.
    about.DataPath = QStringLiteral("/home/someone/.config/QuorlanSoftware/TesselBackup/") +
                     QString(80, u'x') + QStringLiteral("/end/");
    return about;
}

TEST(AboutDialog, ShowsTheProgramItsLinksAndTheDataFolder)
{
    const TkxAboutDialog about = ProgramsAbout();
    const std::unique_ptr<TAboutForm> form = about.CreateForm();
    form->show();
    EXPECT_EQ(form->windowTitle(), "About this program");
    EXPECT_EQ(form->productname->text(), "Quorlan's Tessel Backup");
    EXPECT_EQ(form->version->text(), "1.85");
    EXPECT_TRUE(form->version->isVisible());
    // The form appends a colon to FilesLocationText.
    EXPECT_EQ(form->datalocationlabel->text(), "Personal backup settings and log file location:");
    EXPECT_EQ(form->pathedit->text(), about.DataPath);
    EXPECT_TRUE(form->pathedit->isReadOnly());
    EXPECT_EQ(form->emaillabel->text(), ContactEmailAddress());
    EXPECT_TRUE(form->OKButton->isDefault());
    for (TURLLabel *link : {form->pagelabel, form->page2label, form->emaillabel})
        EXPECT_EQ(link->textColor(), QColor(56, 120, 190));

    // The beginning of a long folder shows; the right arrow shows its end, the left one its beginning.
    EXPECT_EQ(form->pathedit->cursorPosition(), 0);
    form->UpDownRight->click();
    EXPECT_EQ(form->pathedit->cursorPosition(), about.DataPath.size());
    form->UpDownLeft->click();
    EXPECT_EQ(form->pathedit->cursorPosition(), 0);
}

TEST(AboutDialog, BlankVersionAndNoDataFolderAreLeftOut)
{
    TkxAboutDialog about = ProgramsAbout();
    // Measured on a full form first: the form without version, data folder and address must come
    // out exactly 50 pixels shorter.
    const int fullHeight = about.CreateForm()->height();
    about.VersionString = QStringLiteral("   ");
    about.DataPath.clear();
    about.EmailAddress.clear();
    const std::unique_ptr<TAboutForm> form = about.CreateForm();
    form->show();
    EXPECT_FALSE(form->version->isVisible());
    EXPECT_FALSE(form->pathedit->isVisible());
    EXPECT_FALSE(form->datalocationlabel->isVisible());
    EXPECT_FALSE(form->UpDownRight->isVisible());
    EXPECT_FALSE(form->emaillabel->isVisible());
    EXPECT_EQ(form->height(), fullHeight - 50);
    // Shrinking must still leave the OK button inside the form.
    EXPECT_LT(form->OKButton->geometry().bottom(), form->height());
}

TEST(AboutDialog, LinksOpenThePagesAndTheMailProgram)
{
    // Records each opened link instead of starting a browser or mail program, and puts the
    // previous launcher back when the test ends.
    test::RecordingLauncher launcher;
    TkxAboutDialog about = ProgramsAbout();
    about.EmailSubject = QStringLiteral("Backup");
    const std::unique_ptr<TAboutForm> form = about.CreateForm();
    form->pagelabel->Click();
    form->page2label->Click();
    form->emaillabel->Click();
    ASSERT_EQ(launcher.opened.size(), 3u);
    EXPECT_EQ(launcher.opened[0].file, SoftwarePageURL());
    EXPECT_TRUE(launcher.opened[1].file.endsWith(QStringLiteral("Quortessel_help.html#safety")));
    // The subject set on the settings goes into the mailto link as a query.
    EXPECT_EQ(launcher.opened[2].file, "mailto:" + ContactEmailAddress() + "?subject=Backup");
}

TEST(AboutDialog, EnterAndEscapeClose)
{
    // Return presses the default OK button and Escape rejects; either way the form must end up
    // hidden.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        const std::unique_ptr<TAboutForm> form = ProgramsAbout().CreateForm();
        form->show();
        // The loop variable is an int, so it is cast back to Qt::Key.
        QTest::keyClick(form.get(), Qt::Key(key));
        EXPECT_FALSE(form->isVisible());
    }
}

} // namespace
} // namespace tessel::widgets
