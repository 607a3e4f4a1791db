/*
 * Tests the items that start other programs: the registry backup that finds and runs ERUNT.EXE,
 * the program item, and the archive item that starts gravelpack with a rar command line. The
 * fixture fixes the clock at RunMoment, points the program folder at a temporary folder, and lets
 * ScriptedMessages record each message shown. A RecordingLauncher made in a test records what
 * would be started, waited for or only opened, and its error field makes the start fail. Tests
 * that need a real start write a small shell script instead.
 */
#include "runs_test_support.h"

#include "common/clock.h"
#include "common/program_folders.h"
#include "common/shell_words.h"
#include "engine/external_program_items.h"
#include "support/scripted_messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tessel::test {
namespace {

using engine::ArchiveFileName;
using engine::GravelpackParameters;

// Expected text when no ERUNT.EXE is found; two tests compare it exactly.
const QString kNoEruntMessage = QStringLiteral(
    "To backup the registry you need to obtain the freeware software ERUNT, and, if necessary, specify the "
    "location of the file ERUNT.EXE by editing the Registry backup entry.");

QDateTime RunMoment()
{
    // The fixed moment yields the -QV- 2024-01-31 14-05-09 suffix in the expected paths.
    return QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9));
}

// A shell script at path that appends its arguments, one per line, and its working folder to record.
void WriteScript(const QString &path, const QString &record)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each argument becomes an arg: line, followed by one pwd: line. The record path is put in
    // single quotes, so it must not hold one itself.
    script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done >> '" + record.toUtf8() + "'\n" +
                 "echo \"pwd:$(pwd)\" >> '" + record.toUtf8() + "'\n");
    script.close();
    // Owner read, write and execute only, enough for the script to be started directly.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    // A record not yet written reads as no lines, so a caller can poll until it appears.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are dropped, so the trailing newline adds no line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class SpecialItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock and program folder are set through global setters, and TearDown puts both back
        // so later tests see the usual ones.
        SetClockForTesting(RunMoment);
        SetProgramFolder(programFolder.path());
    }
    void TearDown() override
    {
        SetClockForTesting({});
        SetProgramFolder(QString());
    }

    QTemporaryDir programFolder;
    QTemporaryDir work;
    ScriptedMessages messages;
};

TEST_F(SpecialItemsTest, RegistryBackupFolderIgnoresOneTrailingSeparator)
{
    // The suffix follows the folder after one trailing / is dropped, so both spellings give the
    // same folder.
    const QString expected = QStringLiteral("/home/u/Registry Backup QV -QV- 2024-01-31 14-05-09");
    EXPECT_EQ(engine::RegistryBackupFolder(QStringLiteral("/home/u/Registry Backup QV"), RunMoment()),
              expected);
    EXPECT_EQ(engine::RegistryBackupFolder(QStringLiteral("/home/u/Registry Backup QV/"), RunMoment()),
              expected);
}

TEST_F(SpecialItemsTest, RegistryBackupFindsEruntWhenTheStoredPathIsEmptyOrStale)
{
    const QString beside = programFolder.filePath(QStringLiteral("ERUNT.EXE"));
    const QString subfolder = programFolder.filePath(QStringLiteral("erunt/ERUNT.EXE"));
    const QString stored = work.filePath(QStringLiteral("mine/ERUNT.EXE"));
    struct Case
    {
        const char *name;
        QStringList present;
        QString storedPath;
        QString expected;
    };
    // The cases show the search order: a stored path that exists wins; otherwise ERUNT.EXE in an
    // erunt subfolder of the program folder; otherwise ERUNT.EXE beside it. The path found
    // replaces the earlier value of eruntlocation.
    const Case cases[] = {
        {"stored path works", {stored, beside}, stored, stored},
        {"stale stored path", {beside}, stored, beside},
        {"empty stored path", {beside}, QString(), beside},
        {"subfolder beats the program folder", {beside, subfolder}, QString(), subfolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every candidate is removed first, or the files of one case would remain for the next.
        for (const QString &path : {beside, subfolder, stored})
            QFile::remove(path);
        for (const QString &path : c.present)
            WriteScript(path, work.filePath(QStringLiteral("unused")));
        RecordingLauncher launcher;
        QString eruntlocation = QStringLiteral("left from before");
        const QString destination = work.filePath(QStringLiteral("Registry"));
        // The entry's text is RegistryMarker() followed by the stored path, which is empty in one
        // case.
        EXPECT_TRUE(engine::backupregistry(destination, RegistryMarker() + c.storedPath, eruntlocation));
        EXPECT_EQ(eruntlocation, c.expected);
        ASSERT_EQ(launcher.waited.size(), 1u);
        EXPECT_EQ(launcher.waited[0].file, c.expected);
        // The destination plus the run-moment suffix is passed quoted, with a trailing space. The
        // tool runs elevated, is waited for, and gets no working folder.
        EXPECT_EQ(launcher.waited[0].parameters,
                  QStringLiteral("\"") + destination + QStringLiteral(" -QV- 2024-01-31 14-05-09\" "));
        EXPECT_TRUE(launcher.waited[0].elevate);
        EXPECT_TRUE(launcher.waited[0].workingFolder.isEmpty());
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SpecialItemsTest, RegistryBackupWithoutEruntTellsWhereToGetIt)
{
    // Without ERUNT.EXE the call fails and shows one message without starting anything.
    RecordingLauncher launcher;
    QString eruntlocation;
    EXPECT_FALSE(engine::backupregistry(work.path(), RegistryMarker(), eruntlocation));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, kNoEruntMessage);
    EXPECT_TRUE(launcher.waited.empty());

    // A blank destination does nothing at all, found or not.
    EXPECT_TRUE(engine::backupregistry(QStringLiteral("   "), RegistryMarker(), eruntlocation));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(SpecialItemsTest, RegistryBackupShowsALaunchFailure)
{
    // A start error is shown prefixed with Error:, while the call still returns true.
    WriteScript(programFolder.filePath(QStringLiteral("ERUNT.EXE")), work.filePath(QStringLiteral("unused")));
    RecordingLauncher launcher;
    launcher.error = QStringLiteral("The operation was canceled by the user");
    QString eruntlocation;
    EXPECT_TRUE(engine::backupregistry(work.path(), RegistryMarker(), eruntlocation));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Error: The operation was canceled by the user"));
}

TEST_F(SpecialItemsTest, RegistryBackupRunsTheRealToolAndWaitsForIt)
{
    // This test needs root because an elevated start would otherwise prompt. The script's first
    // arg line shows that the trailing separator was dropped before the suffix was added.
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a program with administrator rights needs root here (else pkexec asks)";
    const QString record = work.filePath(QStringLiteral("erunt.txt"));
    WriteScript(programFolder.filePath(QStringLiteral("ERUNT.EXE")), record);
    QString eruntlocation;
    const QString destination = work.filePath(QStringLiteral("Registry Backup QV/"));
    EXPECT_TRUE(engine::backupregistry(destination, RegistryMarker(), eruntlocation));
    const QStringList lines = ReadLines(record);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("arg:") +
                            work.filePath(QStringLiteral("Registry Backup QV -QV- 2024-01-31 14-05-09")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SpecialItemsTest, RegistryGroupRunStartsItsCountsFromZero)
{
    WriteScript(programFolder.filePath(QStringLiteral("ERUNT.EXE")), work.filePath(QStringLiteral("unused")));
    RecordingLauncher launcher;
    RunsHarness h;
    h.AddRegistryEntry(QString(), work.filePath(QStringLiteral("Registry")));
    // A group with only the registry entry must reset this 12, log a zero summary, and record a
    // result that carries just the group label.
    h.run.counters.filescopied = 12; // left by an earlier run
    h.runs.backuponegroup(0, false, false);
    EXPECT_FALSE(h.runs.registryunavailable());
    EXPECT_EQ(launcher.waited.size(), 1u);
    EXPECT_EQ(h.LogTexts()[0],
              QStringLiteral("Backed up Group \"System Registry\" - 0 files copied, 0 skipped, 0 failed. "));
    ASSERT_EQ(h.windows.results.size(), 1u);
    EXPECT_EQ(h.windows.results[0].categorylabel, QStringLiteral("\"System Registry\""));
    EXPECT_TRUE(h.windows.results[0].Label1.isEmpty());
    EXPECT_TRUE(h.windows.results[0].copiedlabel.isEmpty());
    EXPECT_FALSE(h.run.backingup);
}

TEST_F(SpecialItemsTest, RegistryGroupRunWithoutEruntEndsWithTheMessageOnly)
{
    RecordingLauncher launcher;
    RunsHarness h;
    h.AddRegistryEntry(QString(), work.filePath(QStringLiteral("Registry")));
    // Without ERUNT the group logs nothing, records no result and marks the registry unavailable.
    h.runs.backuponegroup(0, false, false);
    EXPECT_TRUE(h.runs.registryunavailable());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, kNoEruntMessage);
    EXPECT_TRUE(h.LogTexts().isEmpty());
    EXPECT_TRUE(h.windows.results.empty());
    EXPECT_FALSE(h.run.backingup);

    // Inside a Backup run the other checked groups still run.
    TreeBuilder tree;
    tree.file("src/a.txt", "a");
    h.AddGroup(QStringLiteral("Docs"),
               {CopyItem("item", tree.path("src/"), work.filePath(QStringLiteral("dst")))});
    // A later Backup run still copies the other checked group; its summary is the first log text.
    h.runs.backupbuttonClick({true, true});
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("dst/a.txt"))));
    EXPECT_EQ(h.LogTexts()[0], QStringLiteral("Backed up Group \"Docs\""));
}

TEST_F(SpecialItemsTest, ProgramItemStartsInItsOwnFolderWithItsParameters)
{
    const QString program = work.filePath(QStringLiteral("tools/notify.sh"));
    WriteScript(program, work.filePath(QStringLiteral("unused")));
    RunsHarness h;
    titemrecord item;
    item.title = QStringLiteral("Notify");
    item.source = program;
    item.executefile = true;
    // The program is opened, not waited for and not elevated, in its own folder with a trailing
    // separator. dest is passed through unchanged as its parameters, both empty and quoted.
    for (const QString &parameters : {QString(), QStringLiteral("--all \"two words\"")}) {
        RecordingLauncher launcher;
        item.dest = parameters;
        engine::startprogramitem(item, h.log);
        ASSERT_EQ(launcher.opened.size(), 1u);
        EXPECT_EQ(launcher.opened[0].file, program);
        EXPECT_EQ(launcher.opened[0].parameters, parameters);
        EXPECT_EQ(launcher.opened[0].workingFolder, work.filePath(QStringLiteral("tools/")));
        EXPECT_FALSE(launcher.opened[0].elevate);
    }
    // The earlier launchers went out of scope at the end of each loop pass, so refusing is the one
    // in use now.
    RecordingLauncher refusing;
    refusing.error = QStringLiteral("Access denied");
    engine::startprogramitem(item, h.log);
    // Each start logs Executed file; a refused start logs a warning, not a message box.
    EXPECT_EQ(h.LogTexts(), QStringList({"Executed file: Item: Notify", "Executed file: Item: Notify",
                                         "Warning: Could not execute \"" + program + "\""}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SpecialItemsTest, ProgramItemReallyStartsTheProgram)
{
    const QString record = work.filePath(QStringLiteral("started.txt"));
    const QString program = work.filePath(QStringLiteral("tools/notify.sh"));
    WriteScript(program, record);
    RunsHarness h;
    titemrecord item;
    item.title = QStringLiteral("Notify");
    item.source = program;
    item.dest = QStringLiteral("--all \"two words\"");
    item.executefile = true;
    // Real start without a launcher: the two quoted words must reach the script as one argument,
    // and its working folder must be the program's folder.
    engine::startprogramitem(item, h.log);
    // The program is not waited for: wait here until it has written its whole record.
    QDeadlineTimer deadline(30000);
    // Polls for up to 30 seconds until all three lines are there, processing events in waits of 50
    // ms.
    while (ReadLines(record).size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ReadLines(record),
              QStringList({"arg:--all", "arg:two words", "pwd:" + work.filePath("tools")}));
    EXPECT_EQ(h.LogTexts(), QStringList({"Executed file: Item: Notify"}));
}

TEST_F(SpecialItemsTest, ArchiveParametersExactly)
{
    titemrecord item;
    item.dest = QStringLiteral("/backup/archives");
    const QDate date(2024, 1, 31);
    struct Case
    {
        QString source;
        QString archive;
    };
    // The archive name is dest, the date as yyyyMMdd, a space, the source's last folder name, then
    // .rar. The parameters hold a fixed rar.exe path and quote the archive and the source.
    const Case cases[] = {
        {QStringLiteral("/home/u/Docs"), QStringLiteral("/backup/archives/20240131 Docs.rar")},
        // A trailing separator still names the folder.
        {QStringLiteral("/home/u/Docs/"), QStringLiteral("/backup/archives/20240131 Docs.rar")},
        {QStringLiteral("/home/u/My Files"), QStringLiteral("/backup/archives/20240131 My Files.rar")},
    };
    for (const Case &c : cases) {
        item.source = c.source;
        EXPECT_EQ(ArchiveFileName(item, date), c.archive);
        EXPECT_EQ(
            GravelpackParameters(item, date),
            QStringLiteral("-rarexe \"C:\\program files\\winrar\\rar.exe\" -origarchive \"") + c.archive +
                QStringLiteral("\" -path \"") + c.source +
                QStringLiteral("\" -recursive -maxcompress -recoveryrecord -readshared -createbase -run"));
    }
}

// The parameters are split as a shell splits them: a name holding a double quote (or a backslash, "$"
// or "`") must reach the tool whole, not end the quoted name early and add parameters of its own.
TEST_F(SpecialItemsTest, ArchiveParametersCarryOddFolderNamesWhole)
{
    titemrecord item;
    item.dest = QStringLiteral("/backup/archives");
    const QDate date(2024, 1, 31);
    for (const QString &source :
         {QStringLiteral("/home/u/say \"cheese\" -run"), QStringLiteral("/home/u/a\\b $HOME `x`"),
          QStringLiteral("/home/u/ends in \\")}) {
        SCOPED_TRACE(source.toStdString());
        item.source = source;
        // Twelve words: -rarexe, its path, -origarchive, the archive, -path, the source and six
        // bare flags. So words 1, 3 and 5 are the three quoted values, and a stray quote would
        // change the count.
        const QStringList words = SplitParameters(GravelpackParameters(item, date));
        ASSERT_EQ(words.size(), 12) << words.join(u'|').toStdString();
        EXPECT_EQ(words[1], QStringLiteral("C:\\program files\\winrar\\rar.exe"));
        EXPECT_EQ(words[3], ArchiveFileName(item, date));
        EXPECT_EQ(words[5], source);
    }
}

// The archive tool starts only for an existing folder. A file, a wildcard pattern or a missing
// path shows the directory message and starts nothing.
TEST_F(SpecialItemsTest, ArchiveRequestStartsTheToolForFoldersOnly)
{
    TreeBuilder tree;
    tree.file("Docs/a.txt", "a");
    titemrecord item;
    item.source = tree.path("Docs");
    item.dest = work.path();
    {
        RecordingLauncher launcher;
        engine::backuptoarchiveitemClick(item);
        ASSERT_EQ(launcher.opened.size(), 1u);
        // gravelpack is opened by bare name, with parameters for the run date, unelevated and with
        // no working folder.
        EXPECT_EQ(launcher.opened[0].file, QStringLiteral("gravelpack"));
        EXPECT_EQ(launcher.opened[0].parameters, GravelpackParameters(item, RunMoment().date()));
        EXPECT_FALSE(launcher.opened[0].elevate);
        EXPECT_TRUE(launcher.opened[0].workingFolder.isEmpty());
        EXPECT_TRUE(messages.shown.empty());

        // A start error is shown exactly as the launcher gives it, with no prefix.
        launcher.error = QStringLiteral("File not found");
        engine::backuptoarchiveitemClick(item);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message, QStringLiteral("File not found"));
    }
    for (const QString &source : {tree.path("Docs/a.txt"), tree.path("Docs/*.txt"), tree.path("missing")}) {
        RecordingLauncher launcher;
        messages.shown.clear();
        item.source = source;
        engine::backuptoarchiveitemClick(item);
        EXPECT_TRUE(launcher.opened.empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message,
                  QStringLiteral("Source must be a directory for backing up to archive"));
    }
}

} // namespace
} // namespace tessel::test
