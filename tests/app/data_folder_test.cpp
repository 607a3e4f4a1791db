/*
 * Tests for choosing where the settings file and backup log live, and for refusing a data folder
 * that other users could change. ChooseDataFolder gets the program folder and a configuration
 * folder; it should create the per-user data folder below the configuration folder, with its
 * parents, and fall back to the program folder when that path cannot be made or written.
 * DataFolderRefusal gets the chosen names and returns an empty string when it accepts them, or a
 * message naming the first path it objects to. The Folders fixture builds both folders inside a
 * temporary directory that is removed when the fixture ends. The tests that need ownership changes
 * run only as root, and the tests about read-only folders only as other users.
 */
#include "app/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessel::app {
namespace {

struct Folders
{
    // root is declared first, so it exists before the default initializers of program and config
    // read its path.
    QTemporaryDir root;
    // program ends with a slash and InProgram appends directly; config has none, so InData adds
    // the separator itself.
    QString program = root.path() + QStringLiteral("/program/");
    QString config = root.path() + QStringLiteral("/config");

    Folders()
    {
        QDir().mkpath(program);
        QDir().mkpath(config);
    }
    QString InProgram(const QString &name) const { return program + name; }
    QString InData(const QString &name) const
    {
        return config + QStringLiteral("/QuorlanSoftware/TesselBackup/") + name;
    }
};

TEST(ChooseDataFolder, CreatesThePerUserFolder)
{
    Folders folders;
    const DataFileNames names = ChooseDataFolder(folders.program, folders.config);
    EXPECT_EQ(names.datafilename, folders.InData(QStringLiteral("backupdata.ini")));
    EXPECT_EQ(names.logfilename, folders.InData(QStringLiteral("BACKUPLOG.TXT")));
    // InData with an empty name gives the data folder itself, with its trailing slash.
    EXPECT_TRUE(QFileInfo(folders.InData(QString())).isDir());
}

TEST(ChooseDataFolder, CreatesAMissingConfigurationFolderWithItsParents)
{
    // A fresh account: no ~/.config, and here not even the folder above it.
    Folders folders;
    const QString config = folders.root.path() + QStringLiteral("/fresh-home/.config");
    // The configuration path is given with a trailing slash, yet the expected names contain no
    // doubled slash.
    const DataFileNames names = ChooseDataFolder(folders.program, config + QLatin1Char('/'));
    EXPECT_EQ(names.datafilename, config + QStringLiteral("/QuorlanSoftware/TesselBackup/backupdata.ini"));
    for (const QString &level : QStringList{folders.root.path() + QStringLiteral("/fresh-home"), config,
                                            config + QStringLiteral("/QuorlanSoftware"),
                                            config + QStringLiteral("/QuorlanSoftware/TesselBackup")}) {
        SCOPED_TRACE(level.toStdString());
        const QFileInfo made(level);
        EXPECT_TRUE(made.isDir());
        // Every level that had to be created, parents included, must be closed to reading by group
        // and others.
        EXPECT_EQ(made.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
}

TEST(ChooseDataFolder, FallsBackToTheProgramFolder)
{
    struct Case
    {
        const char *what;
        // Each case prepares a configuration path under which the data folder cannot be made, and
        // returns that path.
        std::function<QString(Folders &)> prepare; // gives the configuration folder to pass
    };
    const std::vector<Case> cases = {
        {"no configuration folder known", [](Folders &) { return QString(); }},
        {"a file where the vendor folder should be",
         [](Folders &f) {
             QFile blocker(f.config + QStringLiteral("/QuorlanSoftware"));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return f.config;
         }},
        {"a file where the data folder should be",
         [](Folders &f) {
             QDir().mkpath(f.config + QStringLiteral("/QuorlanSoftware"));
             QFile blocker(f.config + QStringLiteral("/QuorlanSoftware/TesselBackup"));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return f.config;
         }},
        {"a file above the configuration folder",
         [](Folders &f) {
             QFile blocker(f.root.path() + QStringLiteral("/home-file"));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return f.root.path() + QStringLiteral("/home-file/.config");
         }},
        {"the configuration folder is a file",
         [](Folders &f) {
             // The configuration folder is replaced by a plain file of the same name.
             QDir(f.config).removeRecursively();
             QFile blocker(f.config);
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return f.config;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set of folders per case, so a blocker left by one case cannot affect the next.
        Folders folders;
        const QString config = c.prepare(folders);
        const DataFileNames names = ChooseDataFolder(folders.program, config);
        EXPECT_EQ(names.datafilename, folders.InProgram(QStringLiteral("backupdata.ini")));
        EXPECT_EQ(names.logfilename, folders.InProgram(QStringLiteral("BACKUPLOG.TXT")));
    }
}

TEST(ChooseDataFolder, UnwritableConfigurationFolderMeansTheProgramFolder)
{
    // Permission bits do not stop root, so this case can only be shown as another user.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the blocked cases above cover root";
    Folders folders;
    // Read and search but no write: the data folder cannot be created inside.
    ASSERT_TRUE(QFile::setPermissions(folders.config, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const DataFileNames names = ChooseDataFolder(folders.program, folders.config);
    // Write access is restored so the temporary directory can be removed afterwards.
    QFile::setPermissions(folders.config,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(names.datafilename, folders.InProgram(QStringLiteral("backupdata.ini")));
}

TEST(ChooseDataFolder, ExistingDataFolderIsUsedEvenWhenItsParentIsReadOnly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    Folders folders;
    // The data folder exists before the parent is made read-only, so nothing needs to be created.
    ASSERT_TRUE(QDir().mkpath(folders.InData(QString())));
    ASSERT_TRUE(QFile::setPermissions(folders.config, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const DataFileNames names = ChooseDataFolder(folders.program, folders.config);
    QFile::setPermissions(folders.config,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(names.datafilename, folders.InData(QStringLiteral("backupdata.ini")));
}

TEST(DataFolderRefusal, OnlyAFolderTheUserControlsIsUsed)
{
    Folders folders;
    const DataFileNames names = ChooseDataFolder(folders.program, folders.config);
    const QString data = folders.InData(QString());
    // An empty string means the freshly created folder is accepted.
    EXPECT_EQ(DataFolderRefusal(names), QString());

    // Open to every user's writing: anyone could put settings with program items there.
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0777), 0);
    EXPECT_TRUE(DataFolderRefusal(names).startsWith(QStringLiteral("The data folder ") +
                                                    QDir::cleanPath(data) +
                                                    QStringLiteral(" may be changed by every user")))
        << DataFolderRefusal(names).toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0700), 0);
    // A sticky folder above (as /tmp) lets nobody replace what is not theirs.
    ASSERT_EQ(::chmod(QFile::encodeName(folders.config).constData(), 01777), 0);
    EXPECT_EQ(DataFolderRefusal(names), QString());

    // Changing a file's owner needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root";
    struct Case
    {
        const char *what;
        QString path;
        QString start;
    };
    // The settings file and log are created so they can be given another owner.
    QFile(names.datafilename).open(QIODevice::WriteOnly);
    QFile(names.logfilename).open(QIODevice::WriteOnly);
    const std::vector<Case> cases = {
        {"the settings file", names.datafilename, QStringLiteral("The settings file ")},
        {"the log", names.logfilename, QStringLiteral("The backup log ")},
        {"the data folder", QDir::cleanPath(data), QStringLiteral("The data folder ")},
        {"a folder above it", folders.config, QStringLiteral("The folder ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One path at a time goes to uid and gid 65534, and the message names that owner; the path
        // is handed back to root before the next case, so each case has only one foreign path.
        ASSERT_EQ(::chown(QFile::encodeName(c.path).constData(), 65534, 65534), 0);
        EXPECT_TRUE(DataFolderRefusal(names).startsWith(c.start + c.path +
                                                        QStringLiteral(" belongs to nobody (65534)")))
            << DataFolderRefusal(names).toStdString();
        ASSERT_EQ(::chown(QFile::encodeName(c.path).constData(), 0, 0), 0);
    }
}

} // namespace
} // namespace tessel::app
