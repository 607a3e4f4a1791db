#pragma once

#include "common/program_folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessel::test {

// A data folder under the test's private configuration folder holding the given settings file, and a
// program folder of its own so nothing lands beside the test binary.
class PreparedDataFolder
{
public:
    explicit PreparedDataFolder(const QByteArray &settings)
    {
        SetProgramFolder(programFolder_.path());
        dataFolder_ = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                      QStringLiteral("/QuorlanSoftware/TesselBackup");
        QDir(dataFolder_).removeRecursively();
        QDir().mkpath(dataFolder_);
        QFile file(SettingsFile());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    ~PreparedDataFolder() { QDir(dataFolder_).removeRecursively(); }
    PreparedDataFolder(const PreparedDataFolder &) = delete;
    PreparedDataFolder &operator=(const PreparedDataFolder &) = delete;

    QString SettingsFile() const { return dataFolder_ + QStringLiteral("/backupdata.ini"); }
    QByteArray Read(const QString &name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings file as it is now.
    QByteArray Saved() const { return Read(SettingsFile()); }
    // The program folder, a private temporary folder.
    QString Path() const { return programFolder_.path(); }

private:
    QTemporaryDir programFolder_;
    QString dataFolder_;
};

} // namespace tessel::test
