#include "app/program_entry.h"

#include "app/bring_to_front_server.h"
#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/desktop_identity.h"
#include "app/display_probe.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "common/application_info.h"
#include "common/choosers.h"
#include "common/messages.h"
#include "common/program_folders.h"
#include "platform/process_priority.h"
#include "widgets/file_choosers.h"
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace tessel::app {
namespace {

bool OnOffscreenPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void PrintUsage()
{
    std::fprintf(stderr, "%s\n", UsageLine());
}

void PrintLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

const char *UsageLine()
{
    return "Usage: tesselbackup GROUP-OR-ITEM-NAME... [QUITPROGRAM] [LATESTONLY]  (no display: name what to "
           "back "
           "up)";
}

int RunTesselBackup(int argc, char **argv)
{
    SelectPlatformForDisplay();
    // Every argument is a name or a keyword of ours: Qt sees only the program's name, so that an
    // argument such as "-platform" or "-reverse" is never taken as one of Qt's own options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int qtArgc = qMin(argc, 1);
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("tesselbackup"));
    QApplication::setApplicationVersion(ApplicationVersion());
    SetDesktopIdentity();
    InitProgramFolder();
    platform::RememberStartingPriority();
    TerminationSignals terminationSignals;

    bool noDisplay = OnOffscreenPlatform();
    const bool namesGiven = !ReadCommandLine(arguments).commandlinenames.isEmpty();
    // A window nobody can see would wait for ever; without names there is nothing to do unattended.
    if (noDisplay && !namesGiven) {
        PrintUsage();
        return 2;
    }

    const DataFileNames dataFiles = ChooseDataFolder(ProgramFolder(), AppDataFolder());
    if (const QString refusal = DataFolderRefusal(dataFiles); !refusal.isEmpty()) {
        if (noDisplay) {
            PrintLine(refusal);
        } else {
            const std::unique_ptr<MessagePort> boxes = widgets::CreateMessageBoxPort();
            InstallMessagePort(boxes.get());
            ShowInformation(refusal);
            InstallMessagePort(nullptr);
        }
        return 1;
    }

    // One window per user and data folder: a second start brings the first one forward and ends; given
    // names, it runs them without a window of its own, as without a display.
    const QString socketName = BringToFrontSocketName(QFileInfo(dataFiles.datafilename).path());
    bool besideWindow = false;
    if (!noDisplay && AskWindowToComeForward(socketName).OfThisUser()) {
        if (!namesGiven)
            return 0;
        besideWindow = true;
        noDisplay = true;
    }

    // With no display, messages go to standard error and questions answer No (the default handlers).
    std::unique_ptr<MessagePort> messageBoxes;
    std::unique_ptr<ChooserPort> fileChoosers;
    if (!noDisplay) {
        messageBoxes = widgets::CreateMessageBoxPort();
        fileChoosers = widgets::CreateFileChooserPort();
        InstallMessagePort(messageBoxes.get());
        InstallChooserPort(fileChoosers.get());
    }

    int status = 0;
    {
        TForm1 form(arguments);
        form.SetWithoutDisplay(noDisplay);
        QObject::connect(&terminationSignals, &TerminationSignals::TerminationRequested, &form,
                         &TForm1::EndOnSignal);
        BringToFrontServer bringToFront;
        QObject::connect(&bringToFront, &BringToFrontServer::BringToFrontRequested, &form,
                         &TForm1::BringToFront);
        if (!besideWindow && !bringToFront.Listen(socketName)) {
            const QString held = NameHeldText(socketName, HolderOf(socketName));
            PrintLine(held);
            form.LogLine(held);
        }

        if (noDisplay && !form.state().unattendedrun) {
            PrintUsage();
            form.NotifyNothingToRun();
            status = 2;
        } else {
            if (!besideWindow)
                form.show();
            application.exec();
            // Saved before the status is known: a save that fails makes it 1.
            form.FinishSettings();
            status = form.ExitStatus();
        }
    }
    InstallChooserPort(nullptr);
    InstallMessagePort(nullptr);
    return status;
}

} // namespace tessel::app
