/*
 * Checks scheduling backup groups from the main window as systemd user timers.
 * RecordingUserManager stands in for the user's systemd manager and records each call as a string,
 * so the tests compare exact call sequences. ScriptedMessages records the message boxes. One test
 * also installs the template units in the user unit folder and, when systemd-analyze is on the
 * PATH, has it verify each instance together with its schedule drop-in. The other tests cover
 * names that a timer could not pick out, and timers that follow a group when it is renamed or
 * deleted.
 */
#include "app/main_window.h"

#include "prepared_data_folder.h"

#include "desktop/group_schedules.h"
#include "dialogs/group_editor_form.h"
#include "dialogs/schedule_form.h"
#include "support/error_of.h"
#include "support/recording_user_manager.h"
#include "support/scripted_messages.h"
#include "support/test_environment.h"
#include "support/window_checks.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

// Each title becomes one group: a title line plus one enabled Files item, so the groups differ
// only by name, and no group starts checked.
QByteArray GroupsNamed(const QList<QByteArray> &titles)
{
    QByteArray settings = "[Interface]\r\nCheckedGroups=\r\n";
    // Group sections are numbered from 0 in the given order: {"A", "B"} gives [Group0] titled A
    // and [Group1] titled B.
    for (qsizetype g = 0; g < titles.size(); ++g)
        settings += "[Group" + QByteArray::number(g) + "]\r\nItem0=Title: " + titles[g] +
                    ";\r\nItem1=Title: Files; Source: /src; Dest: /dst; Enabled: 1;\r\n";
    return settings;
}

// The installed template units in the user's unit folder, as the package puts them under /usr, so that
// systemd-analyze can check an instance with its drop-in; the service starts /bin/true instead.
void InstallTemplateUnits(const QString &unitFolder)
{
    QDir().mkpath(unitFolder);
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(unitFolder + QStringLiteral("/tesselbackup@.timer"));
    ASSERT_TRUE(QFile::copy(test::SourcePath(QStringLiteral("data/systemd/tesselbackup@.timer")),
                            unitFolder + QStringLiteral("/tesselbackup@.timer")));
    QFile templateService(test::SourcePath(QStringLiteral("data/systemd/tesselbackup@.service.in")));
    ASSERT_TRUE(templateService.open(QIODevice::ReadOnly));
    QFile service(unitFolder + QStringLiteral("/tesselbackup@.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // The program-path placeholder is replaced, giving a complete service unit that verify can
    // load.
    service.write(templateService.readAll().replace("@TESSEL_BIN@", "/bin/true"));
}

// systemd-analyze's verdict on a timer as the user manager would load it: empty when it has nothing
// to say.
QString VerifyTimer(const QString &unit)
{
    QProcess analyze;
    // Channels are merged so that everything the tool prints, on either stream, lands in the one
    // verdict string.
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    analyze.start(QStringLiteral("systemd-analyze"),
                  {QStringLiteral("--user"), QStringLiteral("--man=no"), QStringLiteral("verify"), unit});
    // Gives up after a minute and returns a non-empty verdict, so the test fails instead of
    // hanging.
    if (!analyze.waitForFinished(60000))
        return QStringLiteral("systemd-analyze did not end");
    const QString output = QString::fromUtf8(analyze.readAll()).trimmed();
    // A failed exit with no output still yields a non-empty verdict, such as "exit status 1".
    if (analyze.exitCode() != 0 && output.isEmpty())
        return QStringLiteral("exit status %1").arg(analyze.exitCode());
    return output;
}

class MainWindowSchedules : public ::testing::Test
{
protected:
    // The US English locale makes the next-run date read "12/14/2026 2:30:00 AM".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void Open(const QList<QByteArray> &titles)
    {
        // The data folder is prepared before the window is built, so the window finds these
        // groups.
        folder_ = std::make_unique<test::PreparedDataFolder>(GroupsNamed(titles));
        form_ = std::make_unique<TForm1>(QStringList());
        // Set right after construction and before show(), so every later manager call is recorded.
        form_->SetUserManagerPort(&manager_);
        form_->show();
    }

    // Chooses the row and the menu's "Schedule this backup group…", answering the window with choose.
    void Schedule(int row, const std::function<void(dialogs::Tscheduleform &)> &choose)
    {
        form_->groupslb->setCurrentRow(row);
        // WhenModal is armed before the menu is triggered, because the schedule dialog blocks in
        // its own loop until choose closes it.
        test::WhenModal<dialogs::Tscheduleform>(choose);
        form_->menus().Schedulethisbackupgroup1->trigger();
    }

    test::ScriptedMessages messages_;
    test::RecordingUserManager manager_;
    std::unique_ptr<test::PreparedDataFolder> folder_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(MainWindowSchedules, AScheduleSetInTheWindowIsATimerSystemdAccepts)
{
    Open({"My Docs-2", "Daily - backup 100%"});
    // The recording manager answers NextElapse with this time, which the window reports as the
    // next run.
    manager_.nextElapse = QDateTime(QDate(2026, 12, 14), QTime(2, 30));
    struct Case
    {
        int row;
        // A pointer to member picks which radio button each case clicks.
        QRadioButton *dialogs::Tscheduleform::*choice;
        QString unit;
    };
    // Rows 1 and 2 hold the two titles; each unit is a tesselbackup@ instance whose name is the
    // title escaped as systemd escapes instance names.
    const Case cases[] = {
        {1, &dialogs::Tscheduleform::dailyrb, QStringLiteral("tesselbackup@My\\x20Docs\\x2d2.timer")},
        {2, &dialogs::Tscheduleform::weeklyrb,
         QStringLiteral("tesselbackup@Daily\\x20\\x2d\\x20backup\\x20100\\x25.timer")},
    };
    const QString unitFolder = desktop::UserUnitFolder();
    InstallTemplateUnits(unitFolder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        manager_.calls.clear();
        Schedule(c.row, [&c](dialogs::Tscheduleform &form) {
            (form.*c.choice)->click();
            form.timeedit->setTime(QTime(2, 30));
            form.okbutton->click();
        });
        // The manager is reloaded before the unit's state is loaded; the unit is then enabled,
        // restarted and asked for its next elapse, in that order.
        EXPECT_EQ(manager_.calls, QStringList({"Reload", "LoadState " + c.unit, "EnableUnitFiles " + c.unit,
                                               "RestartUnit " + c.unit, "NextElapse " + c.unit}));
        ASSERT_FALSE(messages_.shown.empty());
        EXPECT_EQ(messages_.shown.back().detail, QStringLiteral("Next run: 12/14/2026 2:30:00 AM."));
        ASSERT_TRUE(
            QFileInfo::exists(unitFolder + QLatin1Char('/') + c.unit + QStringLiteral(".d/schedule.conf")));
        // Without systemd-analyze, the drop-in file's existence is the last check for that case.
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            continue;
        EXPECT_EQ(VerifyTimer(c.unit).toStdString(), "");
    }
}

TEST_F(MainWindowSchedules, AGroupATimerCouldNotPickOutByItsNameIsNotScheduled)
{
    // Row 0 is not one of these groups, so rows 3, 4 and 5 hold "DOCS", "QuitProgram" and the
    // blank name.
    Open({"My Docs", "Docs", "DOCS", "QuitProgram", "  "});
    for (int row : {3, 4, 5}) {
        form_->groupslb->setCurrentRow(row);
        form_->menus().Schedulethisbackupgroup1->trigger();
    }
    ASSERT_EQ(messages_.shown.size(), 3u);
    // "DOCS" is refused because the timer would take the earlier "Docs" as the first group by that
    // name, case aside.
    EXPECT_EQ(messages_.shown[0].message.toStdString(),
              "A timer runs the first group named \"DOCS\", and that is \"Docs\", higher up the list. Give "
              "this group a name of its own, then schedule it.");
    EXPECT_TRUE(messages_.shown[1].message.contains(QStringLiteral("command-line keyword")));
    EXPECT_TRUE(messages_.shown[2].message.startsWith(QStringLiteral("A group without a name")));
    // None of the refused groups reached the manager.
    EXPECT_TRUE(manager_.calls.isEmpty());

    // A name that a group above merely contains is no obstacle: the timer runs the whole title.
    bool opened = false;
    // Row 2 is "Docs": the dialog opening proves scheduling went ahead, and rejecting it adds no
    // message.
    Schedule(2, [&opened](dialogs::Tscheduleform &form) {
        opened = true;
        form.reject();
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(messages_.shown.size(), 3u);

    // The registry entry's menu has no schedule: its backup needs a Windows program.
    form_->groupslb->setCurrentRow(0);
    // A keyboard context-menu event opens the list's menu for the current row, as the menu key
    // would.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                   form_->groupslb->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(form_->groupslb, &fromKeyboard);
    EXPECT_FALSE(form_->menus().Schedulethisbackupgroup1->isVisible());
    // Hidden so the popup does not stay open after the test.
    form_->menus().PopupMenu1->hide();
}

TEST_F(MainWindowSchedules, ARenamedOrDeletedGroupTakesItsTimerAlong)
{
    Open({"Photos", "Music"});
    desktop::GroupSchedules schedules(manager_);
    // The timer is set directly through GroupSchedules against the same recording manager, not
    // through the window, and its calls are then cleared.
    const desktop::Schedule daily{desktop::Repeat::daily, QTime(3, 0), 1, true};
    ASSERT_EQ(test::ErrorOf(
                  [&](QString *e) { return schedules.Apply(QStringLiteral("Photos"), daily, nullptr, e); }),
              QString());
    manager_.calls.clear();

    // Renamed in the group editor.
    form_->groupslb->setCurrentRow(1);
    test::WhenModal<dialogs::Teditform>([](dialogs::Teditform &editor) {
        editor.nameedit->setText(QStringLiteral("Pictures"));
        editor.okbutton->click();
    });
    form_->editbutton->click();
    ASSERT_EQ(form_->groupslb->lineText(1), QStringLiteral("Pictures"));
    // The rename disables the old instance and enables one under the new name, and the stored
    // schedule moves with it.
    EXPECT_TRUE(manager_.calls.contains(QStringLiteral("DisableUnitFiles tesselbackup@Photos.timer")));
    EXPECT_TRUE(manager_.calls.contains(QStringLiteral("EnableUnitFiles tesselbackup@Pictures.timer")));
    EXPECT_EQ(schedules.Read(QStringLiteral("Pictures")).schedule, daily);
    EXPECT_FALSE(schedules.IsScheduled(QStringLiteral("Photos")));

    // An unscheduled group deleted asks the manager nothing; a scheduled one has its timer removed.
    manager_.calls.clear();
    // Row 2 is Music, which has no timer.
    form_->groupslb->setCurrentRow(2);
    // Answers the delete confirmation with yes.
    messages_.AnswerNext(true);
    form_->deletebutton->click();
    EXPECT_TRUE(manager_.calls.isEmpty());
    form_->groupslb->setCurrentRow(1);
    messages_.AnswerNext(true);
    form_->deletebutton->click();
    // The timer is stopped before its unit files are disabled, and the manager is reloaded last.
    EXPECT_EQ(manager_.calls, QStringList({"StopUnit tesselbackup@Pictures.timer",
                                           "DisableUnitFiles tesselbackup@Pictures.timer", "Reload"}));
    EXPECT_FALSE(schedules.IsScheduled(QStringLiteral("Pictures")));
}

} // namespace
} // namespace tessel::app
