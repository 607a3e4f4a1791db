/*
 * Checks that the main window records each backup run in the run history kept beside its log file,
 * and shows it back to the user. It does so as per-row tooltips in the group list, as a desktop
 * notification after a failing unattended run, and as a one-time notice of trouble from while the
 * window was closed. Each test writes two groups through PreparedDataFolder: one copies a one-file
 * tree, and the other's destination lies below a plain file. RecordingNotifications stands in for
 * the desktop so the sent notifications can be counted. ScriptedMessages and RecordingLauncher
 * take the message boxes and file openings.
 */
#include "app/main_window.h"

#include "prepared_data_folder.h"

#include "common/clock.h"
#include "desktop/desktop_notifications.h"
#include "log/run_history.h"
#include "log/run_history_notice.h"
#include "support/recording_launcher.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

// Accepts every notification, reporting success, and keeps each one in sent in arrival order.
class RecordingNotifications final : public desktop::NotificationPort
{
public:
    bool Notify(const desktop::DesktopNotification &notification) override
    {
        sent.push_back(notification);
        return true;
    }
    std::vector<desktop::DesktopNotification> sent;
};

// Builds one CRLF-ended settings line for an item; with an empty source and dest it serves as a
// group's title line, as Settings() uses it for each Item0.
QByteArray Item(const QByteArray &key, const QByteArray &title, const QString &source, const QString &dest)
{
    return key + "=Title: " + title + "; ExecuteFile: 0; Source: " + source.toUtf8() +
           "; Dest: " + dest.toUtf8() +
           "; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n";
}

// Two groups: "Docs" copies a small tree, "Broken" cannot make its destination.
class MainWindowHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed US English locale keeps tooltip and notice wording and date formats stable;
        // TearDown puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir().mkpath(tree_.path() + QStringLiteral("/source"));
        QFile file(tree_.path() + QStringLiteral("/source/a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alpha");
        // A plain file, not a folder, so no path below it can ever be created.
        QFile blocker(tree_.path() + QStringLiteral("/blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        qunsetenv("TESSEL_STARTED_BY");
        QLocale::setDefault(QLocale::c());
    }

    QByteArray Settings() const
    {
        const QString source = tree_.path() + QStringLiteral("/source");
        // CheckedGroups is empty, so no group starts checked; the tests address these two groups
        // as list rows 1 and 2.
        return "[Interface]\r\nCheckedGroups=\r\n[Group0]\r\n" + Item("Item0", "Docs", QString(), QString()) +
               Item("Item1", "Tree", source, tree_.path() + QStringLiteral("/backup")) + "[Group1]\r\n" +
               Item("Item0", "Broken", QString(), QString()) +
               Item("Item1", "Blocked", source, tree_.path() + QStringLiteral("/blocker/backup"));
    }

    static std::vector<log::RunRecord> History(const TForm1 &form)
    {
        // const_cast is needed only because state() cannot be called on a const form; the history
        // file's path is derived from the log file's path.
        return log::RunHistory(log::RunHistoryFileBeside(const_cast<TForm1 &>(form).state().logfilename))
            .Records();
    }

    QTemporaryDir tree_;
    test::ScriptedMessages messages_;
};

TEST_F(MainWindowHistory, WindowRunsAreRecordedAndEachRowTellsItsLastRun)
{
    test::PreparedDataFolder folder(Settings());
    TForm1 form({});
    form.show();
    // Tooltips are filled in after the window shows, so the test waits up to five seconds for the
    // first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.groupslb->lineToolTip(1).isEmpty(); }, 5000));
    EXPECT_EQ(form.groupslb->lineToolTip(1), QStringLiteral("No run of this group is recorded yet."));

    form.groupslb->setChecked(1, true);
    form.groupslb->setChecked(2, true);
    test::ModalWindowCloser closer;
    form.backupbutton->click();
    form.groupslb->setCurrentRow(1);
    form.menus().Runthisbackupgroupnow1->trigger();

    const std::vector<log::RunRecord> history = History(form);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, QStringLiteral("selected"));
    // One record covers both groups in list order, and the single failed folder sets the whole
    // run's exit status to 1.
    EXPECT_EQ(history[0].groups, QStringList({"Docs", "Broken"}));
    EXPECT_EQ(history[0].startedby, log::RunStarter::window);
    EXPECT_EQ(history[0].copied, 1u);
    EXPECT_EQ(history[0].foldersfailed, 1u);
    EXPECT_EQ(history[0].exitstatus, 1);
    EXPECT_EQ(history[1].kind, QStringLiteral("group"));
    EXPECT_EQ(history[1].groups, QStringList{QStringLiteral("Docs")});
    EXPECT_EQ(history[1].exitstatus, 0);

    // The rows follow at once, also after a group moved.
    const QString docsTip = form.groupslb->lineToolTip(1);
    EXPECT_TRUE(docsTip.startsWith(QStringLiteral("Last run: "))) << docsTip.toStdString();
    EXPECT_TRUE(docsTip.endsWith(QStringLiteral(" from the window: 1 file copied, 0 skipped, 0 failed.")))
        << docsTip.toStdString();
    EXPECT_TRUE(form.groupslb->lineToolTip(2).endsWith(QStringLiteral("1 folder failed.")));
    // The arrow with false moves Docs from row 1 to row 2, and its tooltip moves with the group
    // rather than staying with the row.
    form.UpDown1Click(false);
    EXPECT_EQ(form.groupslb->lineText(2), QStringLiteral("Docs"));
    EXPECT_EQ(form.groupslb->lineToolTip(2), docsTip);
}

TEST_F(MainWindowHistory, AnUnattendedRunIsRecordedAndToldToTheDesktop)
{
    struct Case
    {
        const char *what;
        QString name;
        QByteArray startedBy;
        log::RunStarter starter;
        size_t notifications;
    };
    // An empty startedBy leaves TESSEL_STARTED_BY unset, which is recorded as a command-line run,
    // while "timer" is recorded as a timer run; only the failing cases expect a notification.
    const Case cases[] = {
        {"a failing run from the command line", QStringLiteral("Broken"), QByteArray(),
         log::RunStarter::commandline, 1},
        {"a failing run of the timer", QStringLiteral("Broken"), "timer", log::RunStarter::timer, 1},
        {"a clean run", QStringLiteral("Docs"), QByteArray(), log::RunStarter::commandline, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh data folder for each case, so each history holds exactly one record.
        test::PreparedDataFolder folder(Settings());
        if (c.startedBy.isEmpty())
            qunsetenv("TESSEL_STARTED_BY");
        else
            qputenv("TESSEL_STARTED_BY", c.startedBy);
        RecordingNotifications notifications;
        // Given a group name, the form makes an unattended run of it; Timer1 is stopped so it
        // cannot fire again, and its handler is called directly to run at once.
        TForm1 form({c.name});
        // Set before the run so that its notification reaches the recorder.
        form.SetNotificationPort(&notifications);
        form.Timer1->stop();
        form.Timer1Timer();

        ASSERT_EQ(notifications.sent.size(), c.notifications);
        if (c.notifications > 0) {
            EXPECT_EQ(notifications.sent[0].summary, QStringLiteral("The backup of \"Broken\" had failures"));
            EXPECT_TRUE(notifications.sent[0].urgent);
        }
        const std::vector<log::RunRecord> history = History(form);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].startedby, c.starter);
        EXPECT_EQ(history[0].groups, QStringList{c.name});
        // The window stays open after a run without QUITPROGRAM, and says so.
        ASSERT_FALSE(messages_.shown.empty());
        EXPECT_EQ(messages_.shown.back().message, QStringLiteral("Automated backup has been completed."));
    }
}

// An unattended run of "Broken" by its timer an hour ago, and the window last open two hours ago.
void PrepareTroubleWhileClosed(const QString &logfilename)
{
    log::RunRecord record;
    // The run ended an hour ago and the window was last open two hours ago, so the run falls
    // inside the time the window was closed.
    record.end = CurrentDateTime().addSecs(-3600);
    record.start = record.end.addSecs(-30);
    record.startedby = log::RunStarter::timer;
    record.kind = QStringLiteral("group");
    record.groups = {QStringLiteral("Broken")};
    record.foldersfailed = 1;
    record.exitstatus = 1;
    // The carriage return and indent become a single space in the notice, which the test below
    // looks for as "Folder: /somewhere - [Not a directory]".
    record.failures = {QStringLiteral("Folder: /somewhere\r    - [Not a directory]")};
    ASSERT_TRUE(log::RunHistory(log::RunHistoryFileBeside(logfilename)).Append(record));
    log::WindowVisits visits;
    visits.lastopen = CurrentDateTime().addSecs(-7200);
    visits.trackingsince = visits.lastopen;
    ASSERT_TRUE(log::WriteWindowVisits(log::WindowVisitsFileBeside(logfilename), visits));
}

TEST_F(MainWindowHistory, WhatHappenedWhileTheWindowWasClosedIsToldOnce)
{
    test::PreparedDataFolder folder(Settings());
    test::RecordingLauncher launcher;
    {
        TForm1 form({});
        // Prepared after the form is built, because the file names come from its state, but before
        // show(), after which the notice is awaited.
        PrepareTroubleWhileClosed(form.state().logfilename);
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.history().whileclosednotice != nullptr; }, 5000));
        QMessageBox *notice = form.history().whileclosednotice;
        EXPECT_FALSE(notice->isModal()) << "the window works while the notice is open";
        EXPECT_TRUE(notice->informativeText().startsWith(QStringLiteral("The timer's run of \"Broken\" on ")))
            << notice->informativeText().toStdString();
        EXPECT_TRUE(
            notice->informativeText().contains(QStringLiteral("Folder: /somewhere - [Not a directory]")));
        // Every control in the notice has a name.
        EXPECT_EQ(test::UnnamedControls(notice), QStringList());

        // "View log" opens the backup log.
        QPushButton *viewLog = nullptr;
        for (QAbstractButton *button : notice->buttons()) {
            if (button->text() == QStringLiteral("&View log"))
                viewLog = qobject_cast<QPushButton *>(button);
        }
        ASSERT_NE(viewLog, nullptr);
        EXPECT_EQ(notice->defaultButton()->text(), QStringLiteral("&Ok"));
        // Opening in Append mode creates the log file if needed, so it exists before View log asks
        // the launcher to open it.
        QFile(form.state().logfilename).open(QIODevice::Append);
        viewLog->click();
        ASSERT_EQ(launcher.opened.size(), 1u);
        EXPECT_EQ(launcher.opened[0].file, form.state().logfilename);
    }
    // Told once: the next start says nothing of it.
    TForm1 again({});
    again.show();
    // The short wait gives the second window time to post a notice, if it were going to.
    QTest::qWait(50);
    EXPECT_EQ(again.history().whileclosednotice, nullptr);
}

TEST_F(MainWindowHistory, AWindowOpenedForACommandLineRunTellsNothing)
{
    test::PreparedDataFolder folder(Settings());
    RecordingNotifications notifications;
    // A window started with a group name runs that group, and the trouble prepared before show()
    // must not bring up the notice.
    TForm1 form({QStringLiteral("Docs")});
    form.SetNotificationPort(&notifications);
    PrepareTroubleWhileClosed(form.state().logfilename);
    form.Timer1->stop();
    form.show();
    QTest::qWait(50);
    EXPECT_EQ(form.history().whileclosednotice, nullptr);
    // Its tooltips still tell the last runs.
    EXPECT_TRUE(form.groupslb->lineToolTip(2).startsWith(QStringLiteral("Last run: ")));
}

} // namespace
} // namespace tessel::app
