// The Help menu's commands and F1: the user manual in the help window, and the about box.
#include "app/main_window.h"

#include "common/application_info.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/project_links.h"
#include "help/viewer/help_component.h"

#include <QFileInfo>

namespace tessel::app {

void TForm1::CreateHelpWindows()
{
    // Made once here; showhelp reuses this one dialog at every F1 or menu choice, so these
    // settings hold for each showing.
    kxHelpDialog1 = new help::TkxHelpDialog(this);
    kxHelpDialog1->FormLeft = 610;
    kxHelpDialog1->FormTop = 240;
    kxHelpDialog1->FormWidth = 700;
    kxHelpDialog1->Maximized = false;
    kxHelpDialog1->PositionCentered = true;
    kxHelpDialog1->MaxLength = 0;
    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(16);
    kxHelpDialog1->Font = font;
    kxHelpDialog1->FontSize = 12;
    kxHelpDialog1->ItalicHeading = true;
    kxHelpDialog1->LeftMargin = 0.3;
    kxHelpDialog1->RightMargin = 0.9;
    kxHelpDialog1->ShowModal = false;
    kxHelpDialog1->SizeGrip = help::TSizeGrip::sgStatusBar;
    kxHelpDialog1->AllowCopy = true;

    // Only the fixed settings; the name, version and data path are filled in at each About1Click.
    kxAboutDialog1.Title = QStringLiteral("About this program");
    kxAboutDialog1.PositionCentered = true;
    kxAboutDialog1.Scaled = false;
    kxAboutDialog1.ShowHint = false;
    kxAboutDialog1.AutoScroll = false;
}

void TForm1::Help2Click()
{
    showhelp();
}

void TForm1::showhelp()
{
    // Title and file name are handed over before the check, so the dialog holds them even when the
    // file is missing and nothing opens.
    kxHelpDialog1->SetTitle(ApplicationTitle() + QStringLiteral(" Help"));
    const QString fileName = HelpFilePath();
    kxHelpDialog1->SetHTMLFileName(fileName);
    // A folder or a pipe of that name is no help file, and reading a pipe would never end.
    if (!QFileInfo(fileName).isFile()) {
        // The message names the path that was looked for, so the user sees where the help file is
        // expected.
        ShowInformation(QStringLiteral("File not found"), fileName);
        return;
    }
    kxHelpDialog1->ReloadText = false;
    kxHelpDialog1->Execute();
}

void TForm1::About1Click()
{
    kxAboutDialog1.ProgramName = ApplicationTitle();
    kxAboutDialog1.VersionString = ApplicationVersion();
    kxAboutDialog1.FilesLocationText = QStringLiteral("Personal backup settings and log file location");
    // The folder that holds the settings data file, so the about box shows where settings and log
    // are kept.
    kxAboutDialog1.DataPath = AddBackslash(ParentFolder(state_.datafilename));
    kxAboutDialog1.execute();
}

} // namespace tessel::app
