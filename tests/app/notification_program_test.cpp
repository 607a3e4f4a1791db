// The real program run unattended under a private session bus (dbus-run-session) whose notification
// service records what it is told: what a user whose scheduled backup fails gets to see.
#include "log/run_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessel {
namespace {

QByteArray ItemSetting(const QByteArray &key, const QByteArray &title, const QString &source,
                       const QString &dest)
{
    // For key "Item0", title "Demo" and empty paths this gives "Item0=Title: Demo; ExecuteFile: 0;
    // Source: ; Dest: ; Enabled: 1; ..." ending in CRLF; it writes no KeepAtMost or ThinOutCopies
    // field.
    return key + "=Title: " + title + "; ExecuteFile: 0; Source: " + source.toUtf8() +
           "; Dest: " + dest.toUtf8() +
           "; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n";
}

class NotifiedRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without dbus-run-session no private bus can be started, so the test is skipped and not
        // failed.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
            GTEST_SKIP()
                << "dbus-run-session is missing (scripts/install-deps.sh build installs dbus-daemon)";
        ASSERT_TRUE(root_.isValid());
        // a.txt holds the five bytes of "alpha", which the history below reports as bytes copied.
        Write(Path("source/a.txt"), "alpha");
        Write(Path("source/b.txt"), "beta");
        // A folder where the copy of b.txt belongs: that one file fails, whoever runs the program.
        Write(Path("destination/source/b.txt/in the way"), "x");
        ASSERT_TRUE(QDir().mkpath(Path("runtime")));
        // The runtime folder is opened to its owner alone, the mode XDG_RUNTIME_DIR is expected to
        // have.
        QFile::setPermissions(Path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A private session bus that starts the recorder when the program first asks for notifications.
        Write(Path("services/org.freedesktop.Notifications.service"),
              "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" +
                  QByteArray(TESSEL_RECORDER_PATH) + " " + Path("notifications.jsonl").toUtf8() + "\n");
        // A session bus listening in the runtime folder, loading services from the folder above
        // and letting any client send to or own any name.
        Write(
            Path("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
                Path("runtime").toUtf8() + "</listen><auth>EXTERNAL</auth><servicedir>" +
                Path("services").toUtf8() +
                "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }

    QString Path(const QString &relative) const { return root_.path() + QLatin1Char('/') + relative; }
    // Lies under root/config, which Run sets as XDG_CONFIG_HOME, so this is where the program
    // looks for its settings.
    QString DataFolder() const { return Path("config/QuorlanSoftware/TesselBackup"); }

    static void Write(const QString &fileName, const QByteArray &bytes)
    {
        // Parent folders are created first, so any nested path can be written in one call.
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
        file.write(bytes);
    }

    void WriteSettings(const QByteArray &options)
    {
        // Empty CheckedGroups, so only the group named on the command line runs. Demo copies
        // source into clean-copy and succeeds; Broken copies it into destination, where b.txt
        // fails.
        Write(DataFolder() + QStringLiteral("/backupdata.ini"),
              "[Interface]\r\nCheckedGroups=\r\n" + options + "[Group0]\r\n" +
                  ItemSetting("Item0", "Demo", QString(), QString()) +
                  ItemSetting("Item1", "Sample tree", Path("source"), Path("clean-copy")) + "[Group1]\r\n" +
                  ItemSetting("Item0", "Broken", QString(), QString()) +
                  ItemSetting("Item1", "Into the way", Path("source"), Path("destination")));
    }

    // Runs the program without a display, under the private bus unless told otherwise; its exit code.
    int Run(const QStringList &arguments, bool withBus = true, const QString &startedBy = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing every display variable and the inherited bus address means the program has no
        // display, and with withBus false no session bus either.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        // The variable is set only when a starter is given; without it the history records the run
        // as started from the command line.
        if (!startedBy.isEmpty())
            environment.insert(QStringLiteral("TESSEL_STARTED_BY"), startedBy);
        QProcess process;
        process.setProcessEnvironment(environment);
        if (withBus)
            process.start(QStringLiteral("dbus-run-session"),
                          QStringList{QStringLiteral("--config-file=") + Path("bus.conf"),
                                      QStringLiteral("--"), QStringLiteral(TESSEL_PROGRAM_PATH)} +
                              arguments);
        else
            process.start(QStringLiteral(TESSEL_PROGRAM_PATH), arguments);
        // The program gets up to two minutes; the test waits for it to end before reading its
        // output.
        EXPECT_TRUE(process.waitForFinished(120000)) << "the program did not end";
        errors_ = process.readAllStandardError();
        // A crash or kill is reported as -1, so it never looks like a real exit code.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::vector<QJsonObject> Notifications() const
    {
        std::vector<QJsonObject> calls;
        QFile file(Path("notifications.jsonl"));
        // If the recorder never started there is no file, which counts as no notifications at all.
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        // The recorder writes one JSON object per line; blank lines, such as the one after the
        // final newline, are skipped.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                calls.push_back(QJsonDocument::fromJson(line).object());
        }
        return calls;
    }

    std::vector<log::RunRecord> History() const
    {
        return log::RunHistory(DataFolder() + QLatin1Char('/') + log::RunHistoryFileName()).Records();
    }

    QTemporaryDir root_;
    QByteArray errors_;
};

TEST_F(NotifiedRun, AFailedRunIsToldOnceWithWhatFailed)
{
    WriteSettings(QByteArray());
    // The Broken group fails on b.txt, which gives exit code 1; "timer" is passed as the starter
    // through TESSEL_STARTED_BY.
    EXPECT_EQ(Run({"Broken", "QUITPROGRAM"}, true, QStringLiteral("timer")), 1) << errors_.toStdString();

    const std::vector<QJsonObject> calls = Notifications();
    ASSERT_EQ(calls.size(), 1u) << errors_.toStdString();
    const QJsonObject &call = calls.front();
    EXPECT_EQ(call.value("appName").toString(), QStringLiteral("Tessel Backup"));
    EXPECT_EQ(call.value("appIcon").toString(), QStringLiteral("com.quorlansoftware.TesselBackup"));
    EXPECT_EQ(call.value("summary").toString(), QStringLiteral("The backup of \"Broken\" had failures"));
    const QString body = call.value("body").toString();
    EXPECT_TRUE(body.startsWith(QStringLiteral("The timer's run of \"Broken\" on "))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(": 1 file copied, 0 skipped, 1 failed."))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("\nFile: ") + Path("source/b.txt") + QStringLiteral(" - [")))
        << body.toStdString();
    EXPECT_EQ(call.value("actions").toArray().first().toString(), QStringLiteral("default"));
    EXPECT_EQ(call.value("hints").toObject().value("desktop-entry").toString(),
              QStringLiteral("com.quorlansoftware.TesselBackup"));
    // Failures go out with urgency 2, sent as a uchar hint, and with expireTimeout -1.
    EXPECT_EQ(call.value("hints").toObject().value("urgency").toInt(), 2);
    EXPECT_EQ(call.value("hintTypes").toObject().value("urgency").toString(), QStringLiteral("uchar"));
    EXPECT_EQ(call.value("expireTimeout").toInt(), -1);

    // The run history has the run, as the timer's.
    const std::vector<log::RunRecord> history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].startedby, log::RunStarter::timer);
    EXPECT_EQ(history[0].groups, QStringList{QStringLiteral("Broken")});
    EXPECT_EQ(history[0].kind, QStringLiteral("group"));
    EXPECT_EQ(history[0].copied, 1u);
    EXPECT_EQ(history[0].failed, 1u);
    // Only a.txt was copied, so the five bytes of "alpha".
    EXPECT_EQ(history[0].bytescopied, 5u);
    EXPECT_EQ(history[0].exitstatus, 1);
    EXPECT_LE(history[0].start, history[0].end);
}

TEST_F(NotifiedRun, ACleanRunIsToldOnlyWhenAskedFor)
{
    struct Case
    {
        const char *what;
        QByteArray options;
        QStringList arguments;
        const char *summary; // nullptr: nothing told
    };
    const Case cases[] = {
        {"a clean run", "", {"Demo", "QUITPROGRAM"}, nullptr},
        {"a clean run, successes asked for",
         "NotifyOnSuccess=1\r\n",
         {"Demo", "QUITPROGRAM"},
         "The backup of \"Demo\" is complete"},
        {"failures not to be told",
         "NotifyOnFailure=0\r\nNotifyOnSuccess=1\r\n",
         {"Broken", "QUITPROGRAM"},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder's file is deleted before each case, so the calls read afterwards come from
        // that case's run alone.
        QFile::remove(Path("notifications.jsonl"));
        WriteSettings(c.options);
        Run(c.arguments);
        const std::vector<QJsonObject> calls = Notifications();
        if (!c.summary) {
            // gtest builds the streamed text only when the expectation fails, so front() is
            // reached only with a non-empty vector.
            EXPECT_TRUE(calls.empty()) << calls.front().value("summary").toString().toStdString();
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << errors_.toStdString();
        EXPECT_EQ(calls[0].value("summary").toString().toStdString(), c.summary);
        // A successful run is told with urgency 1, below the 2 used for failures.
        EXPECT_EQ(calls[0].value("hints").toObject().value("urgency").toInt(), 1);
    }
}

TEST_F(NotifiedRun, ANameThatChoosesNothingIsTold)
{
    // A timer left behind by a group renamed in another way than the window's: nothing gets backed up.
    WriteSettings(QByteArray());
    // A name that matches no group ends the program with exit code 2.
    EXPECT_EQ(Run({"Renamed since", "QUITPROGRAM"}, true, QStringLiteral("timer")), 2)
        << errors_.toStdString();
    const std::vector<QJsonObject> calls = Notifications();
    ASSERT_EQ(calls.size(), 1u) << errors_.toStdString();
    EXPECT_EQ(calls[0].value("summary").toString(), QStringLiteral("Nothing was backed up"));
    EXPECT_TRUE(
        calls[0].value("body").toString().contains(QStringLiteral("given: \"Renamed since\" QUITPROGRAM.")))
        << calls[0].value("body").toString().toStdString();
    // A run that chose no group leaves no record in the history.
    EXPECT_TRUE(History().empty());
}

TEST_F(NotifiedRun, WithoutABusNothingIsSentAndTheRunEndsAsAlways)
{
    WriteSettings(QByteArray());
    // No session bus at all (a server, a timer while logged out): the run still ends, with its status.
    EXPECT_EQ(Run({"Broken", "QUITPROGRAM"}, false), 1) << errors_.toStdString();
    EXPECT_TRUE(Notifications().empty());
    ASSERT_EQ(History().size(), 1u);
    // No starter was given, so the run is recorded as started from the command line.
    EXPECT_EQ(History()[0].startedby, log::RunStarter::commandline);
}

} // namespace
} // namespace tessel
