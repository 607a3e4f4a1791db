// The main window saves what the user confirmed soon after, whatever ends the program afterwards, and
// shares the settings file with other running copies of the program.
#include "app/main_window.h"

#include "prepared_data_folder.h"

#include "config/settings_file.h"
#include "config/settings_save.h"
#include "engine/runs_backup_runs.h"
#include "support/scripted_messages.h"
#include "support/test_environment.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace tessel::app {
namespace {

using tessel::test::PreparedDataFolder;

QByteArray Settings()
{
    QByteArray text =
        "[Interface]\r\nCheckedGroups=000\r\n"
        "[Group0]\r\nItem0=Title: System Registry; Source: -FIXED-; Dest: /r; KeepPreviousVersions: 1;\r\n"
        "[Group1]\r\nItem0=Title: Home;\r\n"
        "Item1=Title: Mail; Source: /home/ann/Mail; Dest: /backup/mail; PropagateDeletions: 1;\r\n"
        "[Group2]\r\nItem0=Title: Photos;\r\n";
    return text;
}

// The settings as another program reads them from the file now.
ProgramState OnDisk(const PreparedDataFolder &folder)
{
    ProgramState state;
    state.datafilename = folder.SettingsFile();
    EXPECT_TRUE(readdata(state, state.datafilename));
    return state;
}

titemrecord TitleRecord(const char *title)
{
    titemrecord record;
    record.title = QString::fromUtf8(title);
    return record;
}

QStringList Titles(const ProgramState &state)
{
    QStringList titles;
    for (int g = 0; g < state.groupcount; ++g)
        titles.append(state.groups[static_cast<std::size_t>(g)].front().title);
    return titles;
}

QStringList Rows(const TForm1 &form)
{
    QStringList rows;
    for (int row = 0; row < form.groupslb->count(); ++row)
        rows.append(form.groupslb->lineText(row));
    return rows;
}

class WindowSaving : public ::testing::Test
{
protected:
    PreparedDataFolder folder{Settings()};
    test::ScriptedMessages messages;
};

TEST_F(WindowSaving, EveryCommittedEditIsOnDiskSoonWithoutClosingTheWindow)
{
    struct Case
    {
        const char *what;
        std::function<void(TForm1 &)> edit;
        std::function<bool(const ProgramState &)> saved;
    };
    const std::vector<Case> cases = {
        {"Delete",
         [this](TForm1 &form) {
             form.groupslb->setCurrentRow(2);
             messages.AnswerNext(true);
             form.deletebuttonClick();
         },
         [](const ProgramState &s) {
             return Titles(s) == QStringList{"System Registry", "Home"};
         }},
        {"an arrow",
         [](TForm1 &form) {
             form.groupslb->setCurrentRow(2);
             form.UpDown1Click(true);
         },
         [](const ProgramState &s) {
             return Titles(s) == QStringList{"System Registry", "Photos", "Home"};
         }},
        {"a check mark", [](TForm1 &form) { form.groupslb->setChecked(1, true); },
         [](const ProgramState &s) { return s.savedchecks == QStringLiteral("010"); }},
        {"an option", [](TForm1 &form) { form.menus().Low1->trigger(); },
         [](const ProgramState &s) { return s.lowpriority; }},
        {"a run that used up \"only once\"",
         [](TForm1 &form) {
             form.state().groups[1][1].source = QDir::tempPath() + QStringLiteral("/no such folder");
             form.state().groups[1][1].dest = QDir::tempPath() + QStringLiteral("/no such backup");
             form.groupslb->setCurrentRow(1);
             form.state().unattendedrun = true; // no results window to wait for
             form.Runthisbackupgroupnow1Click(1);
             form.state().unattendedrun = false;
         },
         [](const ProgramState &s) {
             return s.groups[1].size() == 2 && s.groups[1][1].propagatedeletions == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.SettingsFile());
        QFile file(folder.SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Settings());
        file.close();

        TForm1 form({});
        c.edit(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.saved(OnDisk(folder)); }, 5000));
        EXPECT_FALSE(form.SettingsSaveFailed());
    }
}

// Qt ends the program with exit(1) from inside its event loop when the display goes away: no destructor
// runs, but the edit the user confirmed a moment before is saved on the way out.
TEST_F(WindowSaving, AnEditJustBeforeTheDisplayGoesAwayIsSaved)
{
    // A fresh process, not a fork: a forked copy would wait at exit for the threads of earlier tests' bus
    // connections, which a fork does not copy. That process runs this test from its start again, and is
    // pointed at this process's data folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!qEnvironmentVariableIsSet("TESSEL_TEST_PARENT_CONFIG_HOME"))
        qputenv("TESSEL_TEST_PARENT_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME"));
    EXPECT_EXIT(
        {
            qputenv("XDG_CONFIG_HOME", qgetenv("TESSEL_TEST_PARENT_CONFIG_HOME"));
            TForm1 form({});
            form.groupslb->setCurrentRow(2);
            messages.AnswerNext(true);
            form.deletebuttonClick();
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    qunsetenv("TESSEL_TEST_PARENT_CONFIG_HOME");
    EXPECT_EQ(Titles(OnDisk(folder)), (QStringList{"System Registry", "Home"}));
}

// A signal saves before anything else: a run's flush can take minutes, and a kill may follow.
TEST_F(WindowSaving, ASignalSavesBeforeTheProgramWindsDown)
{
    TForm1 form({});
    form.groupslb->setChecked(2, true);
    form.EndOnSignal();
    EXPECT_EQ(OnDisk(folder).savedchecks, QStringLiteral("001"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WindowSaving, ASignalWithAFailingSaveOpensNoWindowAndEndsWithStatus1)
{
    TForm1 form({});
    form.groupslb->setChecked(1, true);
    // Something the save cannot replace now stands in the file's place.
    ASSERT_TRUE(QFile::remove(folder.SettingsFile()));
    ASSERT_TRUE(QDir().mkdir(folder.SettingsFile()));
    ::testing::internal::CaptureStderr();
    form.EndOnSignal();
    form.FinishSettings();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(errors.find("Error saving backup data"), std::string::npos) << errors;
    EXPECT_NE(errors.find(folder.SettingsFile().toStdString() + ": Is a directory"), std::string::npos)
        << errors;
    EXPECT_TRUE(folder.Read(form.state().logfilename).contains("Error saving backup data: "));
    EXPECT_TRUE(form.SettingsSaveFailed());
    EXPECT_EQ(form.ExitStatus(), 1);
    QDir().rmdir(folder.SettingsFile());
}

TEST_F(WindowSaving, AFailingSaveIsShownOnceUntilTheEndThenAgain)
{
    TForm1 form({});
    ASSERT_TRUE(QFile::remove(folder.SettingsFile()));
    ASSERT_TRUE(QDir().mkdir(folder.SettingsFile()));
    form.groupslb->setChecked(1, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.SettingsSaveFailed(); }, 5000));
    form.groupslb->setChecked(2, true);
    QTest::qWait(800);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Error saving backup data"));
    form.FinishSettings();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(form.ExitStatus(), 1);
    QDir().rmdir(folder.SettingsFile());
}

TEST_F(WindowSaving, WhatAnotherProgramSavedComesIntoTheWindowAtItsNextSave)
{
    TForm1 form({});
    ProgramState other = OnDisk(folder);
    other.groups[3] = {TitleRecord("Music")};
    other.groupcount = 4;
    other.savedchecks = QStringLiteral("0001");
    ASSERT_TRUE(SaveSettings(other, other.datafilename, MergedTable::Adopt).saved);

    form.groupslb->setChecked(1, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.groupslb->count() == 4; }, 5000));
    EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Home", "Photos", "Music"}));
    EXPECT_TRUE(form.groupslb->isChecked(1));
    EXPECT_TRUE(form.groupslb->isChecked(3));
    EXPECT_EQ(OnDisk(folder).savedchecks, QStringLiteral("0101"));
}

// A run works through the table by index: what another program saved reaches the file at once, and the
// window's table only once the run is over.
TEST_F(WindowSaving, DuringARunAMergeReachesTheFileAndWaitsForTheTable)
{
    TForm1 form({});
    ProgramState other = OnDisk(folder);
    other.removegroup(2);
    ASSERT_TRUE(SaveSettings(other, other.datafilename, MergedTable::Adopt).saved);

    form.runstate().backingup = true;
    form.groupslb->setChecked(1, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnDisk(folder).savedchecks == QStringLiteral("01"); }, 5000));
    EXPECT_EQ(Titles(OnDisk(folder)), (QStringList{"System Registry", "Home"}));
    EXPECT_EQ(form.state().groupcount, 3);
    form.runstate().backingup = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.state().groupcount == 2; }, 5000));
    EXPECT_EQ(Rows(form), (QStringList{"System Registry", "Home"}));
}

} // namespace
} // namespace tessel::app
