/*
 * Drives the schedule dialog of a backup group against a recording user manager and a scripted
 * message sink. Settings are written as files under a temporary folder. Each test builds
 * Tscheduleform on the fixture's GroupSchedules, clicks its controls and keys, and then reads back
 * the stored schedule, the calls the manager recorded and the messages shown. When the manager is
 * reported unavailable, the dialog switches to showing a crontab line instead of applying
 * anything.
 */
#include "dialogs/schedule_form.h"

#include "support/recording_user_manager.h"
#include "support/scripted_messages.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

class ScheduleFormTest : public ::testing::Test
{
protected:
    // Fixing US English makes the next-run text come out in a known date and time format.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Members are built in declaration order, so units_ and manager_ must come before schedules_,
    // whose initializer uses both of them.
    QTemporaryDir units_;
    test::RecordingUserManager manager_;
    desktop::GroupSchedules schedules_{manager_, units_.path()};
    test::ScriptedMessages messages_;
};

TEST_F(ScheduleFormTest, ShowsTheScheduleInForceAndSetsTheChosenOne)
{
    const desktop::Schedule weekly{desktop::Repeat::weekly, QTime(7, 0), 1, true};
    ASSERT_TRUE(schedules_.Apply(QStringLiteral("Photos"), weekly));
    // Calls made while the schedule was being set up are cleared. A fixed next elapse time makes
    // the status and message detail predictable.
    manager_.calls.clear();
    manager_.nextElapse = QDateTime(QDate(2026, 12, 14), QTime(7, 0));

    Tscheduleform form(QStringLiteral("Photos"), schedules_, QStringLiteral("/usr/bin/tesselbackup"));
    form.show();
    // Schedule day 1 is shown as Monday, and catch-up true appears as a checked box.
    EXPECT_TRUE(form.weeklyrb->isChecked());
    EXPECT_EQ(form.daycombo->currentText(), QStringLiteral("Monday"));
    EXPECT_EQ(form.timeedit->time(), QTime(7, 0));
    EXPECT_TRUE(form.catchupcb->isChecked());
    EXPECT_EQ(form.statuslabel->text(),
              QStringLiteral("It runs every Monday at 07:00. Next run: 12/14/2026 7:00:00 AM."));
    EXPECT_FALSE(form.cronedit->isVisible());
    // An empty list means every control has an accessible name.
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());
    EXPECT_EQ(form.daycombo->accessibleName(), QStringLiteral("Day of the week"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.timeedit)->text(QAccessible::Name),
              QStringLiteral("Time (every hour: the minutes past it)"));

    // Every hour leaves the day aside; not scheduled leaves everything aside.
    form.hourlyrb->click();
    EXPECT_FALSE(form.daycombo->isEnabled());
    EXPECT_TRUE(form.timeedit->isEnabled());
    form.nonerb->click();
    EXPECT_FALSE(form.timeedit->isEnabled());
    EXPECT_FALSE(form.catchupcb->isEnabled());

    // The day stays at the 1 loaded earlier, so the stored schedule below still has day 1 even
    // though daily ignores it.
    form.dailyrb->click();
    form.timeedit->setTime(QTime(21, 15));
    form.catchupcb->setChecked(false);
    // Enter presses Ok, the default.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const desktop::ScheduleState state = schedules_.Read(QStringLiteral("Photos"));
    EXPECT_EQ(state.schedule, (desktop::Schedule{desktop::Repeat::daily, QTime(21, 15), 1, false}));
    // Applying a schedule shows exactly one message. Its main text describes the new repetition,
    // and its detail gives the manager's next run time.
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].message,
              QStringLiteral("The backup group \"Photos\" runs every day at 21:15."));
    EXPECT_EQ(messages_.shown[0].detail, QStringLiteral("Next run: 12/14/2026 7:00:00 AM."));
}

TEST_F(ScheduleFormTest, WhatTheManagerRefusesKeepsTheWindowOpenAndEscapeChangesNothing)
{
    Tscheduleform form(QStringLiteral("Photos"), schedules_, QStringLiteral("/usr/bin/tesselbackup"));
    form.show();
    EXPECT_TRUE(form.nonerb->isChecked());
    EXPECT_EQ(form.statuslabel->text(), QStringLiteral("The group does not run by itself now."));
    // The manager is made to fail one named call with the given text. That text becomes the detail
    // of the error message.
    manager_.failing.insert(QStringLiteral("EnableUnitFiles"), QStringLiteral("Access denied"));
    form.hourlyrb->click();
    form.okbutton->click();
    // A refused schedule keeps the dialog open so the user can change the choice or cancel.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].message, QStringLiteral("The schedule could not be set."));
    EXPECT_EQ(messages_.shown[0].detail, QStringLiteral("Access denied"));

    manager_.calls.clear();
    // Escape rejects the dialog. Because the calls were cleared just before, an empty list proves
    // that cancelling did not reach the manager.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(manager_.calls.isEmpty());
}

TEST_F(ScheduleFormTest, WithoutAUserManagerItShowsTheCrontabLine)
{
    // Without a manager, Ok is hidden, and Cancel becomes a default Close button so that Enter
    // closes the dialog.
    manager_.available = false;
    Tscheduleform form(QStringLiteral("My Docs"), schedules_, QStringLiteral("/usr/bin/tesselbackup"));
    form.show();
    EXPECT_FALSE(form.okbutton->isVisible());
    EXPECT_EQ(form.cancelbutton->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(form.cancelbutton->isDefault());
    EXPECT_TRUE(form.statuslabel->text().startsWith(QStringLiteral("No systemd user manager is running")));
    EXPECT_TRUE(form.cronedit->isVisible());
    EXPECT_TRUE(form.cronedit->isReadOnly());
    // While the group is set to not scheduled, there is no crontab line, so copying is disabled.
    EXPECT_EQ(form.cronedit->text(), QString());
    EXPECT_FALSE(form.copybutton->isEnabled());
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());

    form.weeklyrb->click();
    // Combo index 4 appears in the line as weekday 5: index 0 is Monday, shown as 1 earlier. The
    // line reads minute, hour, two wildcards, weekday, then the quoted program, the group and
    // QUITPROGRAM.
    form.daycombo->setCurrentIndex(4);
    form.timeedit->setTime(QTime(18, 30));
    EXPECT_EQ(form.cronedit->text(),
              QStringLiteral("30 18 * * 5 '/usr/bin/tesselbackup' 'My Docs' QUITPROGRAM"));
    form.copybutton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), form.cronedit->text());
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    // Closing must not call the manager or create the group's override folder under the escaped
    // unit name.
    EXPECT_TRUE(manager_.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(units_.path() + QStringLiteral("/tesselbackup@My\\x20Docs.timer.d")));
}

} // namespace
} // namespace tessel::dialogs
