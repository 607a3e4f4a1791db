// The real program, started as a user or cron would start it, with no display reachable.
#include "program_fixture.h"

#include "config/settings_file.h"
#include "config/settings_save.h"

#include <csignal>

namespace {

using tessel::test::ItemLine;
using tessel::test::ProgramRun;
using tessel::test::ReadAll;
using tessel::test::WriteFile;

TEST_F(ProgramRun, WithoutNamesPrintsTheUsageAndEndsWithStatus2)
{
    PrepareSettings(DataFolder());
    // An empty or blank name (an unset variable in a script) names nothing either.
    for (const QStringList &arguments :
         {QStringList(), QStringList{"QUITPROGRAM"}, QStringList{"Nothing matches"}, QStringList{""},
          QStringList{" ", "QUITPROGRAM"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_TRUE(errors_.contains("Usage: tesselbackup")) << errors_.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path("destination")));
    }
}

TEST_F(ProgramRun, QuitProgramRunsTheNamedGroupAndEndsWithStatus0)
{
    // Offscreen chosen by the program itself, and chosen by the user: the same run.
    for (const QByteArray &platform : {QByteArray(), QByteArray("offscreen")}) {
        SCOPED_TRACE(platform.toStdString());
        QDir(Path("destination")).removeRecursively();
        QFile::remove(DataFolder() + QStringLiteral("/BACKUPLOG.TXT"));
        PrepareSettings(DataFolder());

        EXPECT_EQ(Run({"demo", "QUITPROGRAM"}, platform), 0) << errors_.toStdString();
        const QByteArray summary = "Backed up Group \"Demo\" - 2 files copied, 0 skipped, 0 failed. ";
        EXPECT_TRUE(output_.contains(summary)) << output_.toStdString();
        EXPECT_TRUE(ReadAll(DataFolder() + QStringLiteral("/BACKUPLOG.TXT")).contains(summary));
        EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
        EXPECT_EQ(ReadAll(Path("destination/source/sub/b.txt")), "beta");
        // The run changed no setting: the file is left as it was.
        EXPECT_EQ(ReadAll(DataFolder() + QStringLiteral("/backupdata.ini")), settings_);
        EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("/backupdata.ini_bak")));
        EXPECT_FALSE(errors_.contains("Automated backup has been completed."));
    }
}

TEST_F(ProgramRun, AFailedFolderEndsWithStatus1)
{
    PrepareSettings(DataFolder());
    EXPECT_EQ(Run({"Demo", "Broken", "QUITPROGRAM"}), 1);
    EXPECT_TRUE(output_.contains("Backed up Group \"Demo\" - 2 files copied, 0 skipped, 0 failed. "));
    EXPECT_TRUE(output_.contains("Backed up Group \"Broken\" - 0 files copied")) << output_.toStdString();
    // No report window after a command-line run: the failures and their reasons go to standard error.
    const QByteArray report =
        "The following entries failed to copy:\n\n1. Folder: " + Path("blocker").toUtf8();
    EXPECT_TRUE(errors_.contains(report)) << errors_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
}

TEST_F(ProgramRun, WithoutQuitProgramTellsWhatWasDoneAndStillEnds)
{
    PrepareSettings(DataFolder());
    EXPECT_EQ(Run({"Sample"}), 0);
    EXPECT_TRUE(output_.contains("Backed up Item \"Sample tree\" - 2 files copied")) << output_.toStdString();
    EXPECT_TRUE(errors_.contains("Automated backup has been completed.")) << errors_.toStdString();
    EXPECT_TRUE(errors_.contains("2 files copied.")) << errors_.toStdString();
    EXPECT_TRUE(errors_.contains("Command line was: \"Sample\" ")) << errors_.toStdString();
}

TEST_F(ProgramRun, UnwritableConfigurationFolderKeepsTheFilesBesideTheProgram)
{
    // A copy of the program in a folder of its own, so its settings land there and nowhere else.
    const QString programFolder = Path("program");
    QDir().mkpath(programFolder);
    const QString copy = programFolder + QStringLiteral("/tesselbackup");
    ASSERT_TRUE(QFile::copy(program_, copy));
    program_ = copy;
    // Propagating once, so that the run changes a setting and saves.
    settings_.replace("PropagateDeletions: 0;", "PropagateDeletions: 1;");
    PrepareSettings(programFolder);
    // A file where the configuration folder should be: nothing can be created inside it.
    WriteFile(configFolder_, "not a folder");

    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_TRUE(
        ReadAll(programFolder + QStringLiteral("/BACKUPLOG.TXT")).contains("Backed up Group \"Demo\""));
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("/backupdata.ini_bak")));
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
}

// The installed layout: the program in lib/tesselbackup/, started as bin/tesselbackup, a relative link.
// Its program folder is the real one, and in the normal case nothing is written in it.
TEST_F(ProgramRun, StartedThroughALinkTheProgramFolderIsTheLinkedProgramsOwn)
{
    const QString programFolder = Path("prefix/lib/tesselbackup");
    QDir().mkpath(programFolder);
    QDir().mkpath(Path("prefix/bin"));
    ASSERT_TRUE(QFile::copy(program_, programFolder + QStringLiteral("/tesselbackup")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../lib/tesselbackup/tesselbackup"), Path("prefix/bin/tesselbackup")));
    program_ = Path("prefix/bin/tesselbackup");
    const auto listing = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };

    // Normal case: the settings in the configuration folder, nothing beside the program.
    PrepareSettings(DataFolder());
    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
    EXPECT_EQ(listing(programFolder), QStringList{"tesselbackup"});
    EXPECT_EQ(listing(Path("prefix/bin")), QStringList{"tesselbackup"});

    // No configuration folder: the settings beside the real program are found, not beside the link.
    QDir(Path("config")).removeRecursively();
    QDir(Path("destination")).removeRecursively();
    WriteFile(configFolder_, "not a folder");
    PrepareSettings(programFolder);
    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
    EXPECT_TRUE(
        ReadAll(programFolder + QStringLiteral("/BACKUPLOG.TXT")).contains("Backed up Group \"Demo\""));
    EXPECT_EQ(listing(Path("prefix/bin")), QStringList{"tesselbackup"});
}

TEST_F(ProgramRun, ArgumentsThatLookLikeQtOptionsAreNames)
{
    PrepareSettings(DataFolder());
    // "-platform" would otherwise take "Demo" as a window system and abort the program.
    EXPECT_EQ(Run({"-platform", "Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_TRUE(output_.contains("Backed up Group \"Demo\"")) << output_.toStdString();
    // "-session" would swallow the name after it, "-reverse" would vanish from the echo.
    EXPECT_EQ(Run({"-session", "Sample", "-reverse"}), 0) << errors_.toStdString();
    EXPECT_TRUE(output_.contains("Backed up Item \"Sample tree\"")) << output_.toStdString();
    EXPECT_TRUE(errors_.contains("Command line was: \"-session\" \"Sample\" \"-reverse\" "))
        << errors_.toStdString();
}

TEST_F(ProgramRun, WithoutADisplayTheSavedWindowPlaceIsKeptAsRead)
{
    struct Case
    {
        const char *what;
        QByteArray place; // the lines in [Interface]
    };
    const std::vector<Case> cases = {
        {"a place far right on a wide screen", "Top=120\r\nLeft=1403\r\nHeight=431\r\nWidth=622\r\n"},
        {"no place saved yet", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray settings = settings_;
        settings.replace(QByteArray("CheckedGroups=\r\n"),
                         QByteArray(QByteArray("CheckedGroups=\r\n") + c.place));
        // Propagating once, so that the run changes a setting and saves.
        settings.replace("PropagateDeletions: 0;", "PropagateDeletions: 1;");
        WriteFile(DataFolder() + QStringLiteral("/backupdata.ini"), settings);
        EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
        const QByteArray saved = ReadAll(DataFolder() + QStringLiteral("/backupdata.ini"));
        const qsizetype start =
            saved.indexOf("LinkUnchangedCopies=1\r\n") + qsizetype(strlen("LinkUnchangedCopies=1\r\n"));
        EXPECT_EQ(saved.mid(start, saved.indexOf("[Group0]") - start), c.place + "\r\n")
            << saved.toStdString();
    }
}

TEST_F(ProgramRun, ATerminationSignalStopsTheRunAndSavesTheSettings)
{
    AddLargeGroup();

    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QDir(Path("big-copy")).removeRecursively();
        QFile::remove(DataFolder() + QStringLiteral("/backupdata.ini_bak"));
        PrepareSettings(DataFolder());

        QProcess process;
        StartLargeRun(process);
        ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before the signal";
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);

        EXPECT_EQ(Finish(process), 1) << errors_.toStdString();
        // Stopped part-way: the summary says what was done, and far from every file was copied.
        EXPECT_TRUE(output_.contains("Backed up Group \"Large\" - ")) << output_.toStdString();
        int copied = 0;
        for (QDirIterator it(Path("big-copy"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();
             it.next())
            ++copied;
        EXPECT_LT(copied, 10000);
        const QByteArray log = ReadAll(DataFolder() + QStringLiteral("/BACKUPLOG.TXT"));
        EXPECT_TRUE(log.contains("Backed up Group \"Large\"")) << log.toStdString();
        // The summary says that the run was stopped, on standard output and in the log.
        EXPECT_TRUE(output_.contains("\nThe run was stopped before it finished.\n")) << output_.toStdString();
        EXPECT_TRUE(log.contains("\rThe run was stopped before it finished.\r\n")) << log.toStdString();
        // The item propagating once was cut short: it has not had its run, and the file still says so.
        EXPECT_EQ(ReadAll(SettingsFile()), settings_);
    }
}

using tessel::test::TwoPrograms;

TEST_F(TwoPrograms, ARunThatChangedNothingWritesNothing)
{
    const QByteArray before = ReadAll(SettingsFile());
    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_EQ(ReadAll(SettingsFile()), before);
    EXPECT_FALSE(QFileInfo::exists(SettingsFile() + QStringLiteral("_bak")));
}

TEST_F(TwoPrograms, ATimedRunEndingAfterTheUserSavedKeepsTheUsersEdits)
{
    tessel::ProgramState window;
    ASSERT_TRUE(tessel::readdata(window, SettingsFile()));

    QProcess timed;
    StartLargeRun(timed);
    ASSERT_EQ(timed.state(), QProcess::Running) << "the run ended too soon";
    // The user renames a group and closes the window while the timed run goes on.
    window.groups[1][0].title = QStringLiteral("Demo renamed");
    ASSERT_TRUE(tessel::savedata(window, SettingsFile(), false));
    EXPECT_EQ(Finish(timed), 0) << errors_.toStdString();

    tessel::ProgramState after;
    ASSERT_TRUE(tessel::readdata(after, SettingsFile()));
    EXPECT_EQ(after.groups[1][0].title, QStringLiteral("Demo renamed"));
    // The timed run propagated deletions once, and that is recorded.
    EXPECT_EQ(Item(after, "Large", "Many files").propagatedeletions, tessel::nopropagate);
}

TEST_F(TwoPrograms, AWindowClosedAfterATimedRunKeepsTheRunsResetAndTheUsersEdits)
{
    struct Case
    {
        const char *what;
        bool editTheItemThatRan;
        QString expectedDest;
        tessel::tpropagate expectedPropagate;
        QString expectedDemoTitle;
    };
    const std::vector<Case> cases = {
        {"the user edited another group", false, Path("big-copy"), tessel::nopropagate, "Demo renamed"},
        // Field by field: the user's new destination and the run's reset of the same item both stand.
        {"the user edited the item that ran", true, Path("elsewhere"), tessel::nopropagate, "Demo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteCanonicalSettings();
        tessel::ProgramState window;
        ASSERT_TRUE(tessel::readdata(window, SettingsFile()));
        QProcess timed;
        StartLargeRun(timed);
        EXPECT_EQ(Finish(timed), 0) << errors_.toStdString();

        if (c.editTheItemThatRan)
            Item(window, "Large", "Many files").dest = Path("elsewhere");
        else
            window.groups[1][0].title = QStringLiteral("Demo renamed");
        ASSERT_TRUE(tessel::savedata(window, SettingsFile(), false));

        tessel::ProgramState after;
        ASSERT_TRUE(tessel::readdata(after, SettingsFile()));
        const tessel::titemrecord &ran = Item(after, "Large", "Many files");
        EXPECT_EQ(ran.dest, c.expectedDest);
        EXPECT_EQ(ran.propagatedeletions, c.expectedPropagate);
        EXPECT_EQ(after.groups[1][0].title, c.expectedDemoTitle);
    }
}

} // namespace
