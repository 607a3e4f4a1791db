// The real program beside other programs: a timed run while the window (the real save code in this
// process) changes the settings, two runs into one destination, a second start beside a running window,
// a data folder that is not the user's, and settings that cannot be saved.
#include "program_fixture.h"

#include "app/bring_to_front_server.h"

#include <QStandardPaths>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::test {
namespace {

// What the window does before each save: one check per row.
void AsTheWindowSaves(ProgramState &window)
{
    window.savedchecks = window.savedchecks.leftJustified(window.groupcount, u'0');
}

ProgramState ReadSettingsFile(const QString &fileName)
{
    ProgramState state;
    EXPECT_TRUE(readdata(state, fileName));
    return state;
}

titemrecord OnceItem(const QString &title, const QString &source, const QString &dest)
{
    titemrecord item;
    item.title = title;
    item.source = source;
    item.dest = dest;
    item.itemenabled = true;
    item.recurse = true;
    item.propagatedeletions = propagateonce;
    return item;
}

// The window renames or adds while the timed run of "Large" goes on, and saves first; the run's reset
// of the item that ran must land on that item, whatever it is called now.
TEST_F(TwoPrograms, TheRunsResetFindsItsItemWhateverTheWindowDidMeanwhile)
{
    struct Case
    {
        const char *what;
        std::function<void(ProgramState &)> edit;
        // (group, item, expected) after both programs saved
        std::vector<std::tuple<QString, QString, tpropagate>> expected;
    };
    const QString other = Path("source");
    const std::vector<Case> cases = {
        {"the group renamed",
         [](ProgramState &w) { w.groups[3][0].title = QStringLiteral("Large renamed"); },
         {{"Large renamed", "Many files", nopropagate}}},
        {"the item renamed and its title given to a new once-item",
         [&](ProgramState &w) {
             w.groups[3][1].title = QStringLiteral("Many files old");
             w.groups[3].push_back(OnceItem(QStringLiteral("Many files"), other, Path("other-copy")));
         },
         {{"Large", "Many files old", nopropagate}, {"Large", "Many files", propagateonce}}},
        {"a second group of the same title in front",
         [&](ProgramState &w) {
             for (int g = w.groupcount; g > 1; --g)
                 w.groups[static_cast<size_t>(g)] = w.groups[static_cast<size_t>(g - 1)];
             titemrecord title;
             title.title = QStringLiteral("Large");
             w.groups[1] = {title, OnceItem(QStringLiteral("Many files"), other, Path("other-copy"))};
             ++w.groupcount;
             w.savedchecks.insert(1, u'0');
         },
         {{"Large", "Many files", propagateonce}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteCanonicalSettings();
        ProgramState window = ReadSettingsFile(SettingsFile());
        QProcess timed;
        StartLargeRun(timed);
        ASSERT_EQ(timed.state(), QProcess::Running) << "the run ended too soon";
        c.edit(window);
        AsTheWindowSaves(window);
        ASSERT_TRUE(savedata(window, SettingsFile(), false));
        EXPECT_EQ(Finish(timed), 0) << errors_.toStdString();

        ProgramState after = ReadSettingsFile(SettingsFile());
        for (const auto &[group, item, propagate] : c.expected)
            EXPECT_EQ(Item(after, group, item).propagatedeletions, propagate) << group.toStdString();
        if (QByteArray(c.what).startsWith("a second group")) {
            // The group that ran is the second "Large" now.
            ASSERT_EQ(after.groups[4].size(), 2u);
            EXPECT_EQ(after.groups[4][1].source, LargeTree());
            EXPECT_EQ(after.groups[4][1].propagatedeletions, nopropagate);
        }
    }
}

// The file has no check marks at all (written by hand); a run that only used up "only once" must not
// take its rewritten checks for an edit and write its own table over the window's new group.
TEST_F(TwoPrograms, AFileWithoutCheckMarksKeepsTheGroupTheWindowAdded)
{
    settings_.replace("[Interface]\r\nCheckedGroups=\r\n", "");
    PrepareSettings(DataFolder());
    ProgramState window = ReadSettingsFile(SettingsFile());
    QProcess timed;
    StartLargeRun(timed);
    ASSERT_EQ(timed.state(), QProcess::Running) << "the run ended too soon";
    titemrecord title;
    title.title = QStringLiteral("Music");
    window.groups[static_cast<size_t>(window.groupcount++)] = {title};
    AsTheWindowSaves(window);
    ASSERT_TRUE(savedata(window, SettingsFile(), false));
    EXPECT_EQ(Finish(timed), 0) << errors_.toStdString();

    ProgramState after = ReadSettingsFile(SettingsFile());
    ASSERT_EQ(after.groupcount, 5);
    EXPECT_EQ(after.groups[4][0].title, QStringLiteral("Music"));
    EXPECT_EQ(Item(after, "Large", "Many files").propagatedeletions, nopropagate);
}

// What a run used up is on disk while the run still goes on: a kill later loses none of it.
TEST_F(TwoPrograms, TheRunsResetIsOnDiskBeforeTheRunEnds)
{
    // "Large" first copies the small tree, propagating once, then the large one twice: the run goes on
    // for well over the moment the window waits before it saves.
    ProgramState setup = ReadSettingsFile(SettingsFile());
    setup.groups[3].insert(setup.groups[3].begin() + 1,
                           OnceItem(QStringLiteral("Small"), Path("source"), Path("small-copy")));
    setup.groups[3][2].propagatedeletions = nopropagate;
    titemrecord again = setup.groups[3][2];
    again.title = QStringLiteral("Many files again");
    again.dest = Path("big-copy-again");
    setup.groups[3].push_back(again);
    ASSERT_TRUE(savedata(setup, SettingsFile(), false));

    QProcess timed;
    StartLargeRun(timed);
    const auto smallReset = [&] {
        return ReadSettingsFile(SettingsFile()).groups[3][1].propagatedeletions == nopropagate;
    };
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !smallReset();)
        timed.waitForFinished(20);
    ASSERT_EQ(timed.state(), QProcess::Running) << "the run ended before its first item's reset was seen";
    ::kill(static_cast<pid_t>(timed.processId()), SIGKILL);
    timed.waitForFinished(10000);
    EXPECT_TRUE(smallReset());
}

TEST_F(TwoPrograms, ASecondRunIntoTheSameDestinationFailsClearlyAndTheFirstIsUndisturbed)
{
    // Mirroring always: each run deletes from the destination what its source lacks.
    settings_.replace("PropagateDeletions: 1;", "PropagateDeletions: 2;");
    WriteCanonicalSettings();
    QProcess first;
    StartLargeRun(first);
    ASSERT_EQ(first.state(), QProcess::Running) << "the run ended too soon";

    QProcess second;
    Start(second, {"Large", "QUITPROGRAM"});
    EXPECT_EQ(Finish(second), 1);
    EXPECT_TRUE(errors_.contains("another run is backing up into this folder")) << errors_.toStdString();
    EXPECT_EQ(Finish(first), 0) << errors_.toStdString();
    EXPECT_TRUE(output_.contains("10,000 files copied, 0 skipped, 0 failed.")) << output_.toStdString();
    int copied = 0;
    for (QDirIterator it(Path("big-copy"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++copied;
    EXPECT_EQ(copied, 10000);
}

TEST_F(ProgramRun, SettingsThatCannotBeSavedEndWithStatus1)
{
    // "Sample tree" propagates once, so the run changes a setting; the data folder may not be written.
    settings_.replace("PropagateDeletions: 0;", "PropagateDeletions: 1;");
    PrepareSettings(DataFolder());
    QProcess process;
    if (::geteuid() == 0) {
        // Root writes anywhere: the run is the user nobody's, in a folder of nobody's own.
        for (const QString &path : {root_.path(), configFolder_, DataFolder(), SettingsFile(), Path("source"),
                                    Path("source/a.txt"), Path("source/sub"), Path("source/sub/b.txt"),
                                    QString(configFolder_ + QStringLiteral("/QuorlanSoftware"))})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    }
    // A runtime folder of the run's own user.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(Path("runtime"));
    ::chmod(QFile::encodeName(Path("runtime")).constData(), 0700);
    ::chown(QFile::encodeName(Path("runtime")).constData(), ::geteuid() == 0 ? 65534 : ::geteuid(), -1);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Path("runtime")));
    ::chmod(QFile::encodeName(DataFolder()).constData(), 0555);
    Start(process, {"Sample", "QUITPROGRAM"});
    qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(Finish(process), 1) << errors_.toStdString();
    ::chmod(QFile::encodeName(DataFolder()).constData(), 0755);
    EXPECT_TRUE(errors_.contains("Error saving backup data")) << errors_.toStdString();
    EXPECT_TRUE(errors_.contains(QByteArray(SettingsFile().toUtf8() + ".tmp-"))) << errors_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
    EXPECT_EQ(ReadAll(SettingsFile()), settings_);
}

TEST_F(ProgramRun, ADataFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs root";
    PrepareSettings(DataFolder());
    ASSERT_EQ(::chown(QFile::encodeName(DataFolder()).constData(), 65534, 65534), 0);
    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 1);
    EXPECT_TRUE(errors_.contains(
        QByteArray("The data folder " + DataFolder().toUtf8() + " belongs to nobody (65534)")))
        << errors_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("destination")));
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("/BACKUPLOG.TXT")));
}

TEST_F(ProgramRun, ALogThatIsALinkTakesNoLine)
{
    PrepareSettings(DataFolder());
    WriteFile(Path("target.txt"), "untouched");
    ASSERT_TRUE(QFile::link(Path("target.txt"), DataFolder() + QStringLiteral("/BACKUPLOG.TXT")));
    EXPECT_EQ(Run({"Demo", "QUITPROGRAM"}), 0) << errors_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
    EXPECT_EQ(ReadAll(Path("target.txt")), "untouched");
}

// Qt's "minimal" platform stands in for a display: the program takes it for one and opens its window.
class WithADisplay : public ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        PrepareSettings(DataFolder());
        socket_ = app::BringToFrontSocketName(DataFolder());
    }
    void TearDown() override
    {
        if (window_.state() != QProcess::NotRunning) {
            window_.terminate();
            window_.waitForFinished(10000);
        }
    }

    // Starts the window and returns once it answers on its socket.
    void OpenWindow()
    {
        Start(window_, {}, "minimal");
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired() && !app::HolderOf(socket_).listening;)
            window_.waitForFinished(20);
        ASSERT_TRUE(app::HolderOf(socket_).listening);
        ASSERT_EQ(app::HolderOf(socket_).pid, static_cast<pid_t>(window_.processId()));
    }

    QProcess window_;
    QString socket_;
};

TEST_F(WithADisplay, ASecondStartRaisesTheWindowAndEnds)
{
    OpenWindow();
    EXPECT_EQ(Run({}, "minimal"), 0) << errors_.toStdString();
    EXPECT_EQ(window_.state(), QProcess::Running);
    EXPECT_EQ(app::HolderOf(socket_).pid, static_cast<pid_t>(window_.processId()));
}

TEST_F(WithADisplay, AStartWithNamesBesideTheWindowRunsThemWithoutAWindow)
{
    OpenWindow();
    EXPECT_EQ(Run({"Demo"}, "minimal"), 0) << errors_.toStdString();
    EXPECT_TRUE(output_.contains("Backed up Group \"Demo\" - 2 files copied")) << output_.toStdString();
    EXPECT_EQ(ReadAll(Path("destination/source/a.txt")), "alpha");
    // Told as without a display, not in a window that would wait for a click.
    EXPECT_TRUE(errors_.contains("Automated backup has been completed.")) << errors_.toStdString();
    EXPECT_EQ(window_.state(), QProcess::Running);
    EXPECT_EQ(app::HolderOf(socket_).pid, static_cast<pid_t>(window_.processId()));
}

TEST_F(WithADisplay, ANameHeldByAnotherUsersProcessIsReported)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = socket_.toUtf8();
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()))) != 0 ||
            ::listen(fd, 4) != 0)
            ::_exit(3);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    // The start does not take that process for its window, opens its own and says why nothing finds it.
    Start(window_, {}, "minimal");
    window_.waitForFinished(3000);
    EXPECT_EQ(window_.state(), QProcess::Running);
    window_.terminate();
    EXPECT_EQ(Finish(window_), 0);
    EXPECT_TRUE(
        errors_.contains(QByteArray("is held by process " + QByteArray::number(squatter) + " of user 65534")))
        << errors_.toStdString();
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
}

} // namespace
} // namespace tessel::test
