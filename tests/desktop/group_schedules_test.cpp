/*
 * Tests GroupSchedules, which keeps one timer per group in a folder of user units: it writes a
 * drop-in file holding the schedule and asks the user manager to reload, enable, restart, stop and
 * disable the timer. The manager here is a RecordingUserManager; its calls list is compared with
 * the expected order, and its fields (failing, loadState, available, enabled, nextElapse) set its
 * answers. Apply, Move and Remove report errors through a QString*, which ErrorOf returns as text,
 * empty when nothing failed. With available false, the tests check that links in the folder are
 * read and moved by hand while the manager sees no call.
 */
#include "desktop/group_schedules.h"

#include "support/error_of.h"
#include "support/recording_user_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessel::desktop {
namespace {

// The timer unit that the group "My Docs-2" maps to: the name follows "@", with its blank written
// as \x20 and its hyphen as \x2d, as the Apply calls with that name show.
const QString kUnit = QStringLiteral("tesselbackup@My\\x20Docs\\x2d2.timer");

class GroupSchedulesTest : public ::testing::Test
{
protected:
    // The folder of user units handed to GroupSchedules, inside the temporary folder.
    QString Folder() const { return folder_.path() + QStringLiteral("/systemd/user"); }
    // The drop-in of a unit: "<unit>.d/schedule.conf" in the unit folder.
    QString DropIn(const QString &unit = kUnit) const
    {
        return Folder() + QLatin1Char('/') + unit + QStringLiteral(".d/schedule.conf");
    }
    // Empty for a missing file, so a comparison with an absent drop-in fails without stopping the
    // test.
    QByteArray Read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder_;
    test::RecordingUserManager manager_;
    // Declared last, so folder_ and manager_ exist before it is built from them.
    GroupSchedules schedules_{manager_, Folder()};
};

TEST_F(GroupSchedulesTest, ASchedulePutsTheDropInInPlaceAndAsksTheManagerToRunIt)
{
    const Schedule weekly{Repeat::weekly, QTime(2, 30), 1, true};
    // Given so that the next run Apply reports can be compared with what the manager answers.
    manager_.nextElapse = QDateTime(QDate(2026, 12, 14), QTime(2, 30));
    std::optional<QDateTime> next;
    // With a pointer for next, Apply also asks the manager for the next elapse; this is the last
    // call in the list below.
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"), weekly, &next, e);
              }),
              QString());
    EXPECT_EQ(next, manager_.nextElapse);
    EXPECT_EQ(Read(DropIn()), DropInText(weekly));
    // The drop-in first, then a reload so the manager reads it, then the timer enabled and (re)started.
    EXPECT_EQ(manager_.calls, QStringList({"Reload", "LoadState " + kUnit, "EnableUnitFiles " + kUnit,
                                           "RestartUnit " + kUnit, "NextElapse " + kUnit}));
    EXPECT_TRUE(schedules_.IsScheduled(QStringLiteral("My Docs-2")));

    const ScheduleState state = schedules_.Read(QStringLiteral("My Docs-2"));
    EXPECT_EQ(state.schedule, weekly);
    EXPECT_EQ(state.next, manager_.nextElapse);
}

TEST_F(GroupSchedulesTest, NoScheduleStopsDisablesAndRemovesTheDropIn)
{
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"),
                                          Schedule{Repeat::daily, QTime(1, 0), 1, true}, nullptr, e);
              }),
              QString());
    // Cleared so that only the calls of the removal are compared.
    manager_.calls.clear();
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  // Schedule{} is no schedule: the timer is stopped and disabled, and its drop-in
                  // is removed.
                  return schedules_.Apply(QStringLiteral("My Docs-2"), Schedule{}, nullptr, e);
              }),
              QString());
    EXPECT_EQ(manager_.calls, QStringList({"StopUnit " + kUnit, "DisableUnitFiles " + kUnit, "Reload"}));
    EXPECT_FALSE(QFileInfo::exists(DropIn()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(DropIn()).path())) << "the empty drop-in folder is gone";
    EXPECT_FALSE(schedules_.IsScheduled(QStringLiteral("My Docs-2")));
    EXPECT_EQ(schedules_.Read(QStringLiteral("My Docs-2")).schedule.repeat, Repeat::none);
}

TEST_F(GroupSchedulesTest, ARenamedGroupTakesItsScheduleAlong)
{
    const Schedule daily{Repeat::daily, QTime(4, 0), 1, false};
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"), daily, nullptr, e);
              }),
              QString());
    manager_.calls.clear();
    // A move is the old timer removed (stop, disable, reload) followed by the new one set up
    // (reload, LoadState, enable, restart), with no next-run query.
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Move(QStringLiteral("My Docs-2"), QStringLiteral("Papers"), e);
              }),
              QString());
    const QString papers = QStringLiteral("tesselbackup@Papers.timer");
    EXPECT_EQ(manager_.calls,
              QStringList({"StopUnit " + kUnit, "DisableUnitFiles " + kUnit, "Reload", "Reload",
                           "LoadState " + papers, "EnableUnitFiles " + papers, "RestartUnit " + papers}));
    EXPECT_FALSE(QFileInfo::exists(DropIn()));
    EXPECT_EQ(Read(DropIn(papers)), DropInText(daily));
    EXPECT_EQ(schedules_.Read(QStringLiteral("Papers")).schedule, daily);

    // An unscheduled group renamed asks nothing.
    manager_.calls.clear();
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Move(QStringLiteral("Other"), QStringLiteral("Else"), e);
              }),
              QString());
    EXPECT_TRUE(manager_.calls.isEmpty());
}

TEST_F(GroupSchedulesTest, WhatTheManagerRefusesIsTold)
{
    const Schedule daily{Repeat::daily, QTime(4, 0), 1, true};
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"), daily, nullptr, e);
              }),
              QString());
    // RestartUnit now answers with that error text, which the failing Apply passes on unchanged.
    manager_.failing.insert(QStringLiteral("RestartUnit"), QStringLiteral("Access denied"));
    EXPECT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"),
                                          Schedule{Repeat::hourly, QTime(0, 5), 1, true}, nullptr, e);
              }),
              QStringLiteral("Access denied"));
    EXPECT_EQ(Read(DropIn()), DropInText(daily)) << "the schedule in force stays";
    // Enabling fails for a group without a timer yet, and no schedule is left for it.
    manager_.failing.insert(QStringLiteral("EnableUnitFiles"), QStringLiteral("Access denied"));
    EXPECT_EQ(test::ErrorOf(
                  [&](QString *e) { return schedules_.Apply(QStringLiteral("Docs"), daily, nullptr, e); }),
              QStringLiteral("Access denied"));
    EXPECT_FALSE(schedules_.IsScheduled(QStringLiteral("Docs")));
    manager_.failing.clear();
    ASSERT_EQ(test::ErrorOf([&](QString *e) { return schedules_.Remove(QStringLiteral("My Docs-2"), e); }),
              QString());

    // Without the installed template the timer could never run: said so, and nothing is left behind.
    manager_.loadState = QStringLiteral("not-found");
    const QString error = test::ErrorOf(
        [&](QString *e) { return schedules_.Apply(QStringLiteral("My Docs-2"), daily, nullptr, e); });
    EXPECT_TRUE(error.contains(QStringLiteral("are not installed"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DropIn()));

    // From here on no manager answers.
    manager_.available = false;
    EXPECT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Apply(QStringLiteral("My Docs-2"), daily, nullptr, e);
              }),
              QStringLiteral("No systemd user manager is running."));
    EXPECT_EQ(test::ErrorOf([&](QString *e) {
                  // The manager is still unavailable, yet the error is about the name, so a name
                  // of 240 characters is refused before the manager is needed.
                  return schedules_.Apply(QString(240, QLatin1Char('x')), daily, nullptr, e);
              }),
              QStringLiteral("The group's name is too long for a timer's name."));
}

TEST_F(GroupSchedulesTest, WithoutAManagerTheFilesAreReadAndMovedByHand)
{
    // As `systemctl --user enable` leaves it: a link in timers.target.wants, no drop-in of ours.
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/timers.target.wants")));
    const QString link = Folder() + QStringLiteral("/timers.target.wants/") + kUnit;
    // The enabling link points at the template, the way an enable by hand leaves it.
    ASSERT_EQ(::symlink("/usr/lib/systemd/user/tesselbackup@.timer", QFile::encodeName(link).constData()), 0);
    manager_.available = false;

    const ScheduleState state = schedules_.Read(QStringLiteral("My Docs-2"));
    // With no drop-in of ours, the schedule read is the template's own.
    EXPECT_EQ(state.schedule, TemplateSchedule());
    // With no manager there is nobody to ask for the next run.
    EXPECT_FALSE(state.next);

    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules_.Move(QStringLiteral("My Docs-2"), QStringLiteral("Papers"), e);
              }),
              QString());
    const QString moved = Folder() + QStringLiteral("/timers.target.wants/tesselbackup@Papers.timer");
    // The link is moved under the new name, with the same target.
    EXPECT_EQ(QFile::symLinkTarget(moved), QStringLiteral("/usr/lib/systemd/user/tesselbackup@.timer"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    ASSERT_EQ(test::ErrorOf([&](QString *e) { return schedules_.Remove(QStringLiteral("Papers"), e); }),
              QString());
    EXPECT_FALSE(QFileInfo(moved).isSymLink());
    // All three steps worked on the files alone.
    EXPECT_TRUE(manager_.calls.isEmpty());
}

TEST_F(GroupSchedulesTest, WithoutAManagerALinkThatCannotBeMadeIsTold)
{
    // The old unit's wants entry, and what stands where the new one's link would go.
    struct Case
    {
        const char *name;
        bool oldEntryIsLink;
        bool newNameTaken;
        QString reason;
    };
    // Each reason is the system's error text, appended after the fixed message.
    const Case cases[] = {
        {"a folder where the new link goes", true, true, QStringLiteral("File exists")},
        {"a plain file, not a link, enabling the old unit", false, false,
         QStringLiteral("No such file or directory")},
    };
    const QString wants = Folder() + QStringLiteral("/timers.target.wants/");
    const QString newLink = wants + QStringLiteral("tesselbackup@Papers.timer");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is made afresh for each case, so nothing from one case remains in the next.
        ASSERT_TRUE(QDir(Folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(wants));
        if (c.oldEntryIsLink) {
            ASSERT_EQ(::symlink("/usr/lib/systemd/user/tesselbackup@.timer",
                                QFile::encodeName(wants + kUnit).constData()),
                      0);
        } else {
            ASSERT_TRUE(QFile(wants + kUnit).open(QIODevice::WriteOnly));
        }
        if (c.newNameTaken) {
            ASSERT_TRUE(QDir().mkpath(newLink));
        }
        manager_.available = false;

        EXPECT_EQ(test::ErrorOf([&](QString *e) {
                      return schedules_.Move(QStringLiteral("My Docs-2"), QStringLiteral("Papers"), e);
                  }),
                  QStringLiteral("The renamed group's timer could not be enabled: ") + c.reason);
        // In neither case does a link under the new name remain.
        EXPECT_FALSE(QFileInfo(newLink).isSymLink());
    }
}

TEST_F(GroupSchedulesTest, ACalendarWrittenByHandIsShownAsItStands)
{
    // The timer counts as enabled, so Read takes its drop-in into account.
    manager_.enabled[kUnit] = true;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(DropIn()).path()));
    QFile file(DropIn());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty OnCalendar= line, which in a systemd unit clears the values before it, and then one
    // expression that matches no Repeat form.
    file.write("[Timer]\nOnCalendar=\nOnCalendar=Mon..Fri 08:00\n");
    file.close();
    const ScheduleState state = schedules_.Read(QStringLiteral("My Docs-2"));
    EXPECT_EQ(state.schedule.repeat, Repeat::none);
    EXPECT_EQ(state.handwritten, QStringLiteral("Mon..Fri 08:00"));
}

} // namespace
} // namespace tessel::desktop
