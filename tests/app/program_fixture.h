#pragma once

// The real program, started as a user, cron or a service manager would start it: a temporary tree, a
// configuration folder of its own, and a settings file with the groups "Demo" (one item copying the
// tree) and "Broken" (one item whose destination cannot be created).
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "config/settings_file.h"
#include "config/settings_save.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessel::test {

inline QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

inline QByteArray ItemLine(const QByteArray &key, const QByteArray &title, const QString &source,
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
        QByteArray once = ItemLine("Item1", "Many files", LargeTree(), Path("big-copy"));
        once.replace("PropagateDeletions: 0;", "PropagateDeletions: 1;");
        settings_ += "[Group2]\r\n" + ItemLine("Item0", "Large", QString(), QString()) + once;
    }

    // The large group's source: made once for all tests (runs only read it).
    static QString LargeTree()
    {
        static QTemporaryDir tree;
        static const bool filled = [] {
            for (int folder = 0; folder < 40; ++folder) {
                for (int file = 0; file < 250; ++file)
                    WriteFile(tree.filePath(QStringLiteral("f%1/file%2.txt").arg(folder).arg(file)),
                              "some text");
            }
            return true;
        }();
        Q_UNUSED(filled);
        return tree.path();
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
        ProgramState canonical;
        ASSERT_TRUE(readdata(canonical, SettingsFile()));
        canonical.settingsknown = false;
        ASSERT_TRUE(savedata(canonical, SettingsFile(), false));
        QFile::remove(SettingsFile() + QStringLiteral("_bak"));
    }

    static titemrecord &Item(ProgramState &state, const QString &group, const QString &item)
    {
        for (int g = 0; g < state.groupcount; ++g) {
            tbackupgroup &records = state.groups[static_cast<size_t>(g)];
            for (size_t i = 1; i < records.size() && records.front().title == group; ++i) {
                if (records[i].title == item)
                    return records[i];
            }
        }
        ADD_FAILURE() << "no item " << item.toStdString();
        static titemrecord none;
        return none;
    }
};

} // namespace tessel::test
