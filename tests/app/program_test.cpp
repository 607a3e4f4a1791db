// The real program, started as a user or cron would start it, with no display reachable.
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "config/settings_file.h"
#include "config/settings_save.h"
#include "config/settings_sharing.h"

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

QByteArray ItemLine(const QByteArray &key, const QByteArray &title, const QString &source,
                    const QString &dest)
{
    return key + "=Title: " + title + "; ExecuteFile: 0; Source: " + source.toUtf8() +
           "; Dest: " + dest.toUtf8() +
           "; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n";
}

// A sample tree, a destination, and a settings file with the group "Demo" (one item copying the tree)
// and the group "Broken" (one item whose destination cannot be created).
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        WriteFile(Path("source/a.txt"), "alpha");
        WriteFile(Path("source/sub/b.txt"), "beta");
        WriteFile(Path("blocker"), "a file where a folder would have to be");
        settings_ = "[Interface]\r\nCheckedGroups=\r\n[Group0]\r\n" +
                    ItemLine("Item0", "Demo", QString(), QString()) +
                    ItemLine("Item1", "Sample tree", Path("source"), Path("destination")) + "[Group1]\r\n" +
                    ItemLine("Item0", "Broken", QString(), QString()) +
                    ItemLine("Item1", "Unreachable", Path("source"), Path("blocker/destination"));
        configFolder_ = Path("config");
        program_ = QStringLiteral(TESSEL_PROGRAM_PATH);
    }

    QString Path(const QString &relative) const { return root_.path() + QLatin1Char('/') + relative; }
    QString DataFolder() const { return configFolder_ + QStringLiteral("/QuorlanSoftware/TesselBackup"); }

    // Starts the program without a display.
    void Start(QProcess &process, const QStringList &arguments, const QByteArray &platform = QByteArray())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder_);
        process.setProcessEnvironment(environment);
        process.start(program_, arguments);
        EXPECT_TRUE(process.waitForStarted());
    }

    // Waits for the program's end; the exit code, or -1 when it did not end normally.
    int Finish(QProcess &process)
    {
        // Generous: this only guards against a hang.
        EXPECT_TRUE(process.waitForFinished(120000));
        output_ = process.readAllStandardOutput();
        errors_ = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs the program without a display; the exit code, or -1 when it did not end normally.
    int Run(const QStringList &arguments, const QByteArray &platform = QByteArray())
    {
        QProcess process;
        Start(process, arguments, platform);
        return Finish(process);
    }

    // A group "Large" whose item "Many files" copies enough files that a run is still going a while
    // after its first copies appear; set to propagate deletions only once.
    void AddLargeGroup()
    {
        for (int folder = 0; folder < 40; ++folder) {
            for (int file = 0; file < 250; ++file)
                WriteFile(Path(QStringLiteral("big/f%1/file%2.txt").arg(folder).arg(file)), "some text");
        }
        QByteArray once = ItemLine("Item1", "Many files", Path("big"), Path("big-copy"));
        once.replace("PropagateDeletions: 0;", "PropagateDeletions: 1;");
        settings_ += "[Group2]\r\n" + ItemLine("Item0", "Large", QString(), QString()) + once;
    }

    // Starts the run of "Large" and returns once it is copying (it has read the settings by then).
    void StartLargeRun(QProcess &process)
    {
        QDir(Path("big-copy")).removeRecursively();
        Start(process, {"Large", "QUITPROGRAM"});
        const auto copyStarted = [&] {
            return QDirIterator(Path("big-copy"), QDir::Files, QDirIterator::Subdirectories).hasNext();
        };
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !copyStarted();)
            process.waitForFinished(2);
    }

    QString SettingsFile() const { return DataFolder() + QStringLiteral("/backupdata.ini"); }

    void PrepareSettings(const QString &folder)
    {
        WriteFile(folder + QStringLiteral("/backupdata.ini"), settings_);
    }

    QTemporaryDir root_;
    QByteArray settings_;
    QString configFolder_;
    QString program_;
    QByteArray output_;
    QByteArray errors_;
};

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
            saved.indexOf("VerboseLogging=0\r\n") + qsizetype(strlen("VerboseLogging=0\r\n"));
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

// The window stands in as this test process, reading and saving the settings file through the same
// code as the program; the timed run is the real program.
class TwoPrograms : public ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        AddLargeGroup();
        WriteCanonicalSettings();
    }

    // The settings file as the program itself writes it, so that a program that changes nothing has
    // nothing to write.
    void WriteCanonicalSettings()
    {
        PrepareSettings(DataFolder());
        tessel::ProgramState canonical;
        ASSERT_TRUE(tessel::readdata(canonical, SettingsFile()));
        canonical.settingsknown = false;
        ASSERT_TRUE(tessel::savedata(canonical, SettingsFile(), false));
        QFile::remove(SettingsFile() + QStringLiteral("_bak"));
    }

    static tessel::titemrecord &Item(tessel::ProgramState &state, const QString &group, const QString &item)
    {
        for (int g = 0; g < state.groupcount; ++g) {
            tessel::tbackupgroup &records = state.groups[static_cast<size_t>(g)];
            for (size_t i = 1; i < records.size() && records.front().title == group; ++i) {
                if (records[i].title == item)
                    return records[i];
            }
        }
        ADD_FAILURE() << "no item " << item.toStdString();
        static tessel::titemrecord none;
        return none;
    }
};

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
