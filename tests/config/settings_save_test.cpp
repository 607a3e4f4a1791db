// Saving a settings file that another program shares: each ProgramState here is one program, reading
// and saving the one file through the program's own code.
#include "config/settings_save.h"

#include "common/clock.h"
#include "config/settings_file.h"
#include "config/settings_sharing.h"
#include "platform/lock_file.h"
#include "settings_test_support.h"
#include "support/scripted_messages.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace tessel {
namespace {

using test::CrLf;
using test::ReadBytes;
using test::WriteBytes;

class SharedSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockForTesting([] { return QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)); });
        WriteBytes(folder.state.datafilename, kFile);
    }
    void TearDown() override { SetClockForTesting({}); }

    // A program that has read the file.
    ProgramState Program() const
    {
        ProgramState program;
        program.documentsfolder = folder.state.documentsfolder;
        program.datafilename = folder.state.datafilename;
        EXPECT_TRUE(readdata(program, program.datafilename));
        // What the window does before every save: one check per row.
        program.savedchecks = program.savedchecks.leftJustified(program.groupcount, u'0');
        return program;
    }

    SettingsSave Save(ProgramState &program, MergedTable mergedTable = MergedTable::Adopt)
    {
        return SaveSettings(program, program.datafilename, mergedTable);
    }

    ProgramState OnDisk() const { return Program(); }

    static QStringList GroupTitles(const ProgramState &program)
    {
        QStringList titles;
        for (int g = 1; g < program.groupcount; ++g)
            titles.append(program.groups[static_cast<std::size_t>(g)].front().title);
        return titles;
    }

    QStringList ConflictFiles() const
    {
        return QDir(folder.dir.path()).entryList({QStringLiteral("backupdata.ini_conflict-*")}, QDir::Files);
    }

    // Written by hand: no "CheckedGroups" line, no options; "Mail" propagates deletions once.
    static constexpr const char *kFile =
        "[Group0]\r\n"
        "Item0=Title: System Registry; Source: -FIXED-; Dest: /r; KeepPreviousVersions: 1;\r\n"
        "[Group1]\r\nItem0=Title: Home;\r\n"
        "Item1=Title: Mail; Source: /home/ann/Mail; Dest: /backup/mail; PropagateDeletions: 1;\r\n"
        "[Group2]\r\nItem0=Title: Photos;\r\n"
        "Item1=Title: Pictures; Source: /home/ann/Pictures; Dest: /backup/pictures;\r\n";

    test::SettingsFolder folder;
    test::ScriptedMessages messages;
};

TEST_F(SharedSettings, AProgramThatChangedNothingWritesNothing)
{
    ProgramState timed = Program();
    const SettingsSave save = Save(timed);
    EXPECT_TRUE(save.saved);
    EXPECT_FALSE(save.written);
    EXPECT_EQ(ReadBytes(folder.state.datafilename), kFile);
    EXPECT_FALSE(QFile::exists(folder.state.datafilename + QStringLiteral("_bak")));
}

// The file has fewer checks than groups; the window adds a group and saves while the timed run works;
// the run then saves its reset.
TEST_F(SharedSettings, AResetSavedAfterTheWindowAddedAGroupKeepsTheGroup)
{
    ProgramState timed = Program();
    ProgramState window = Program();
    window.groups[3] = {test::Item("Music")};
    window.groupcount = 4;
    window.savedchecks = QStringLiteral("0011");
    ASSERT_TRUE(Save(window).saved);

    timed.groups[1][1].propagatedeletions = nopropagate;
    const SettingsSave save = Save(timed);
    ASSERT_TRUE(save.saved);
    EXPECT_TRUE(save.merged);
    EXPECT_TRUE(save.conflicts.isEmpty());
    const ProgramState after = OnDisk();
    EXPECT_EQ(GroupTitles(after), (QStringList{"Home", "Photos", "Music"}));
    EXPECT_EQ(after.savedchecks, QStringLiteral("0011"));
    EXPECT_EQ(after.groups[1][1].propagatedeletions, nopropagate);
    // The run's table now holds what the file holds.
    EXPECT_EQ(GroupTitles(timed), GroupTitles(after));
}

TEST_F(SharedSettings, TheGuardLinkingAndKeptCopiesOfOneProgramSurviveTheOthersSave)
{
    ProgramState timed = Program();
    ProgramState window = Program();
    window.deletionguardpercent = 80;
    window.linkunchangedcopies = false;
    window.groups[2][1].keepatmost = 7;
    window.groups[2][1].thinoutcopies = true;
    ASSERT_TRUE(Save(window).saved);

    timed.groups[1][1].propagatedeletions = nopropagate;
    timed.groups[2][1].keeppreviousversions = true;
    const SettingsSave save = Save(timed);
    ASSERT_TRUE(save.saved);
    EXPECT_TRUE(save.merged);
    EXPECT_TRUE(save.conflicts.isEmpty()) << save.conflicts.join('\n').toStdString();
    const ProgramState after = OnDisk();
    EXPECT_EQ(after.deletionguardpercent, 80);
    EXPECT_FALSE(after.linkunchangedcopies);
    EXPECT_EQ(after.groups[2][1].keepatmost, 7);
    EXPECT_TRUE(after.groups[2][1].thinoutcopies);
    EXPECT_TRUE(after.groups[2][1].keeppreviousversions);
    EXPECT_EQ(after.groups[1][1].propagatedeletions, nopropagate);
}

TEST_F(SharedSettings, TwoWindowsDeletingAGroupEachLoseNeitherDeletion)
{
    ProgramState first = Program();
    ProgramState second = Program();
    first.removegroup(1);
    ASSERT_TRUE(Save(first).saved);
    second.removegroup(2);
    ASSERT_TRUE(Save(second).saved);
    // The first quits last, having changed nothing more.
    EXPECT_FALSE(Save(first).written);
    EXPECT_EQ(GroupTitles(OnDisk()), QStringList());
}

TEST_F(SharedSettings, WhatCannotBeMergedIsKeptBesideAndNamed)
{
    ProgramState first = Program();
    ProgramState second = Program();
    first.groups[1][1].dest = QStringLiteral("/first");
    ASSERT_TRUE(Save(first).saved);
    const QByteArray firstFile = ReadBytes(folder.state.datafilename);

    second.groups[1][1].dest = QStringLiteral("/second");
    const SettingsSave save = Save(second);
    ASSERT_TRUE(save.saved);
    EXPECT_EQ(save.conflicts,
              QStringList{QStringLiteral(
                  "group \"Home\", item \"Mail\": changed differently by both programs (Dest)")});
    EXPECT_EQ(save.conflictfile, folder.Path("backupdata.ini_conflict-20250131-140509"));
    EXPECT_EQ(ReadBytes(save.conflictfile), firstFile);
    EXPECT_EQ(QFileInfo(save.conflictfile).permissions() & 0x0077, 0);
    EXPECT_EQ(OnDisk().groups[1][1].dest, QStringLiteral("/second"));

    // A second conflict in the same second gets a name of its own.
    first = OnDisk();
    first.groups[1][1].dest = QStringLiteral("/third");
    ASSERT_TRUE(Save(first).saved);
    second.groups[1][1].dest = QStringLiteral("/fourth");
    EXPECT_EQ(Save(second).conflictfile, folder.Path("backupdata.ini_conflict-20250131-140509-2"));
    EXPECT_EQ(ConflictFiles().size(), 2);
}

// A save during a run leaves the table alone (the run is working through it): the file gets the merge,
// and the next save finds the same merge and has nothing new to write.
TEST_F(SharedSettings, AMergeLeftOutOfTheTableIsMadeAgainTheSame)
{
    ProgramState window = Program();
    ProgramState timed = Program();
    window.groups[2].front().title = QStringLiteral("Photos 2025");
    ASSERT_TRUE(Save(window).saved);

    timed.groups[1][1].propagatedeletions = nopropagate;
    const SettingsSave during = Save(timed, MergedTable::LeaveAsIs);
    ASSERT_TRUE(during.written);
    EXPECT_EQ(timed.groups[2].front().title, QStringLiteral("Photos"));
    const QByteArray merged = ReadBytes(folder.state.datafilename);
    EXPECT_TRUE(merged.contains("Title: Photos 2025;"));

    const SettingsSave after = Save(timed, MergedTable::LeaveAsIs);
    EXPECT_TRUE(after.saved);
    EXPECT_FALSE(after.written);
    EXPECT_EQ(ReadBytes(folder.state.datafilename), merged);
}

TEST_F(SharedSettings, ADeletedFileIsWrittenAgainWhole)
{
    ProgramState window = Program();
    window.groups[2].front().title = QStringLiteral("Renamed");
    ASSERT_TRUE(QFile::remove(folder.state.datafilename));
    const SettingsSave save = Save(window);
    ASSERT_TRUE(save.written);
    EXPECT_TRUE(save.conflicts.isEmpty());
    EXPECT_EQ(GroupTitles(OnDisk()), (QStringList{"Home", "Renamed"}));
}

TEST_F(SharedSettings, AFailedSaveNamesTheFileAndChangesNothing)
{
    ProgramState window = Program();
    window.groups[2].front().title = QStringLiteral("Renamed");
    // A folder that may not be written (root may write anywhere: a folder in the file's place instead).
    ASSERT_TRUE(QFile::remove(folder.state.datafilename));
    ASSERT_TRUE(QDir().mkdir(folder.state.datafilename));
    const SettingsSave save = Save(window);
    EXPECT_FALSE(save.saved);
    EXPECT_TRUE(save.errortext.startsWith(folder.state.datafilename + QStringLiteral(": ")))
        << save.errortext.toStdString();
    EXPECT_EQ(window.groups[2].front().title, QStringLiteral("Renamed"));
    EXPECT_EQ(folder.Temporaries(), QStringList());
}

// Two programs save in turns: a save waits while another program holds the lock, then merges with what
// that program wrote under it.
TEST_F(SharedSettings, ASaveWaitsForTheOtherProgramsLock)
{
    ProgramState window = Program();
    ProgramState timed = Program();
    window.groups[2].front().title = QStringLiteral("Renamed");
    timed.groups[1].front().title = QStringLiteral("House");

    std::atomic<bool> otherDone = false;
    std::optional<platform::ExclusiveFileLock> otherLock(std::in_place,
                                                         SettingsLockFileName(folder.state.datafilename), 0);
    ASSERT_TRUE(otherLock->Held());
    std::thread other([&] {
        // The other program is slow to write under its lock; the save must not cut in meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(WriteSettingsFile(timed.datafilename, SettingsFileText(timed), true));
        otherDone = true;
        otherLock.reset();
    });
    const SettingsSave save = Save(window);
    other.join();
    EXPECT_TRUE(otherDone);
    EXPECT_TRUE(save.saved);
    EXPECT_TRUE(save.merged);
    EXPECT_EQ(GroupTitles(OnDisk()), (QStringList{"House", "Renamed"}));
}

} // namespace
} // namespace tessel
