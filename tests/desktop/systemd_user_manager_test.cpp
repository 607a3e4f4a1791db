// The user manager's port as it speaks D-Bus: against a stand-in for systemd on a private bus, the
// methods, their signatures and their answers; without any manager, nothing asked and nothing waited for.
#include "desktop/group_schedules.h"
#include "desktop/user_manager.h"
#include "support/error_of.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tessel::desktop {
namespace {

TEST(SystemdUserManagerTest, WithoutAManagerNothingIsAsked)
{
    // The test environment has no session bus and a runtime folder without the manager's socket.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    SystemdUserManager manager;
    EXPECT_FALSE(manager.Available());
    // Reload fails at once with a message, while the queries below just return nothing.
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.Reload(e); }),
              QStringLiteral("No systemd user manager is running."));
    EXPECT_EQ(manager.UnitFileState(QStringLiteral("tesselbackup@x.timer")), QString());
    EXPECT_FALSE(manager.NextElapse(QStringLiteral("tesselbackup@x.timer")));
}

// A private bus with the stand-in manager on it, for this process.
class PrivateManagerBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without dbus-daemon, every test using this fixture is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is missing (scripts/install-deps.sh build)";
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The config makes a session-type bus that listens on a socket in the temporary folder.
        // Its policy lets any connection own any name and send to any destination.
        config.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
            folder_.path().toUtf8() +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // --nofork keeps the daemon as the child process that TearDown stops. --print-address=1
        // writes the bus address to standard output, where it is read as the first line.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForReadyRead(30000)) << "dbus-daemon did not start";
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        fake_.setProcessEnvironment(environment);
        fake_.start(QStringLiteral(TESSEL_FAKE_MANAGER_PATH), {Calls()});
        ASSERT_TRUE(fake_.waitForStarted());
        QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        bool up = false;
        for (QDeadlineTimer deadline(30000); !up && !deadline.hasExpired(); QThread::msleep(10))
            up = watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.systemd1"));
        // Dropped by name so the watcher's connection does not linger into the test.
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        ASSERT_TRUE(up) << "the stand-in manager did not come up";
    }
    void TearDown() override
    {
        // Unset first, so a later test again sees no session bus, as the no-manager test asserts.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (QProcess *process : {&fake_, &daemon_}) {
            process->terminate();
            process->waitForFinished(30000);
        }
    }

    QString Calls() const { return folder_.filePath(QStringLiteral("calls.txt")); }
    // Returns the recorded calls one per line, with blank lines dropped, or an empty list if the
    // file cannot be opened.
    QStringList Recorded() const
    {
        QFile file(Calls());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    QTemporaryDir folder_;
    QProcess daemon_;
    QProcess fake_;
};

TEST_F(PrivateManagerBus, TheMethodsGoOutWithSystemdsSignatures)
{
    SystemdUserManager manager;
    ASSERT_TRUE(manager.Available());
    // The unit name holds an escaped blank, so the object path below must carry its backslash too.
    const QString unit = QStringLiteral("tesselbackup@My\\x20Docs.timer");
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.Reload(e); }), QString());
    EXPECT_EQ(manager.LoadState(unit), QStringLiteral("loaded"));
    EXPECT_EQ(manager.LoadState(QStringLiteral("missing.timer")), QStringLiteral("not-found"));
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.EnableUnitFiles({unit}, e); }), QString());
    EXPECT_EQ(manager.UnitFileState(unit), QStringLiteral("enabled"));
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.RestartUnit(unit, e); }), QString());
    EXPECT_EQ(manager.NextElapse(unit), QDateTime(QDate(2026, 12, 14), QTime(2, 30), Qt::UTC));
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.StopUnit(unit, e); }), QString());
    EXPECT_EQ(test::ErrorOf([&](QString *e) { return manager.DisableUnitFiles({unit}, e); }), QString());
    EXPECT_EQ(manager.UnitFileState(unit), QStringLiteral("disabled"));
    // A timer that does not run has no next time, and it is not waited for.
    EXPECT_FALSE(manager.NextElapse(unit));
    // An error answer from the manager reaches the caller as its message.
    EXPECT_EQ(test::ErrorOf(
                  [&](QString *e) { return manager.EnableUnitFiles({QStringLiteral("refused.timer")}, e); }),
              QStringLiteral("Access denied"));

    // The unit's object path is the unit name with each character other than a letter or digit
    // written as an underscore and its hex code.
    const QString path = QStringLiteral("/org/freedesktop/systemd1/unit/tesselbackup_40My_5cx20Docs_2etimer");
    // Each line holds a method name, its signature and its arguments, separated by blanks, so
    // Reload, which has neither, ends in two blanks. LoadState and NextElapse each load the unit
    // and then read one property from its path; the second NextElapse also reads ActiveState.
    EXPECT_EQ(Recorded(), QStringList({
                              "Reload  ",
                              "LoadUnit s " + unit,
                              "Get ss " + path + " LoadState",
                              "LoadUnit s missing.timer",
                              "Get ss /org/freedesktop/systemd1/unit/missing_2etimer LoadState",
                              "EnableUnitFiles asbb " + unit + " 01",
                              "GetUnitFileState s " + unit,
                              "RestartUnit ss " + unit + " replace",
                              "LoadUnit s " + unit,
                              "Get ss " + path + " NextElapseUSecRealtime",
                              "StopUnit ss " + unit + " replace",
                              "DisableUnitFiles asb " + unit + " 0",
                              "GetUnitFileState s " + unit,
                              "LoadUnit s " + unit,
                              "Get ss " + path + " NextElapseUSecRealtime",
                              "LoadUnit s " + unit,
                              "Get ss " + path + " ActiveState",
                              "EnableUnitFiles asbb refused.timer 01",
                          }));
}

TEST_F(PrivateManagerBus, AScheduleIsSetThroughTheManagerOnTheBus)
{
    // A fresh folder for the unit files GroupSchedules writes.
    QTemporaryDir units;
    SystemdUserManager manager;
    GroupSchedules schedules(manager, units.path());
    std::optional<QDateTime> next;
    ASSERT_EQ(test::ErrorOf([&](QString *e) {
                  return schedules.Apply(QStringLiteral("Photos"),
                                         Schedule{Repeat::daily, QTime(2, 30), 1, true}, &next, e);
              }),
              QString());
    EXPECT_EQ(next, QDateTime(QDate(2026, 12, 14), QTime(2, 30), Qt::UTC));
    EXPECT_EQ(schedules.Read(QStringLiteral("Photos")).schedule.repeat, Repeat::daily);
    ASSERT_EQ(test::ErrorOf([&](QString *e) { return schedules.Remove(QStringLiteral("Photos"), e); }),
              QString());
    // After Remove, reading the group back finds no repeat.
    EXPECT_EQ(schedules.Read(QStringLiteral("Photos")).schedule.repeat, Repeat::none);
}

} // namespace
} // namespace tessel::desktop
