/*
 * Compares runs made by the walk alone with runs in which workers list folders ahead of it.
 * RunOnce builds random trees from a seed and installs fault or tree-changing hooks through
 * platform::SetFileFaultsForTesting. It then runs the engine with a worker count and gathers an
 * Outcome, which ExpectSameOutcome compares between one and eight workers. Other tests drive
 * engine::FolderLookAhead directly, or use the listFolder hook and inotify to record which threads
 * list, at what priority, which files get opened and what Stop leaves behind. The hooks and the
 * clock are process-wide, so each setter is undone with an empty value, and TearDown undoes them
 * again.
 */
#include "common/clock.h"
#include "engine/folder_look_ahead.h"
#include "platform/fault_injection.h"
#include "platform/file_copy.h"
#include "platform/file_name_codec.h"
#include "platform/process_priority.h"
#include "runs_test_support.h"
#include "support/engine_harness.h"
#include "support/random_trees.h"
#include "support/tree_snapshot.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Workers listing ahead of the walk change how long a run takes, never what it does: every run here is
// made twice on the same trees, once with the walk alone and once with workers, and everything the user
// can see afterwards must be byte for byte the same.
namespace tessel::test {
namespace {

using platform::DecodeFileName;
using platform::EncodeFileName;

// Eight workers, set against the single walk that serves as the reference.
constexpr int kManyWorkers = 8;
// The trash is compared between runs, so it is removed before each run and snapshotted after it.
QByteArray HomeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// What one run left behind, all of it comparable byte for byte.
struct Outcome
{
    TreeSnapshot destination;
    TreeSnapshot trash;
    // The seven counters in the order RunOnce copies them in, so two vectors compare position by
    // position.
    std::vector<quint64> counters;
    bool lowdiskrun = false;
    QStringList failedentries;
    QStringList log;
    // Whole-outcome equality; ExpectSameOutcome compares field by field instead, so that a failure
    // names the part that differs.
    bool operator==(const Outcome &) const = default;
};

// One row of a test table: copytype, propagate, keepprev and forcetimestamp go to the engine's
// process in that order, and latestonly goes to the harness's counters.
struct RunSettings
{
    const char *name;
    quint8 copytype;
    quint8 propagate;
    bool keepprev;
    bool forcetimestamp;
    bool latestonly;
    bool faults; // some copies fail half-way, some folders cannot be listed, the disk looks full
};

void InstallFaults(bool faults)
{
    // With faults off, empty hooks are installed, so one table row's faults cannot reach the next
    // row's run.
    if (!faults) {
        platform::SetFileFaultsForTesting({});
        return;
    }
    platform::FileFaults installed;
    // A copy whose destination ends in -3 fails with EIO before its first chunk. A copy to a path
    // holding data.bin passes its first chunk and gets ENOSPC on the next, leaving a half-written
    // copy. Any other copy gets 0 and goes on.
    installed.beforeCopyChunk = [](const QString &destination, quint64 written) {
        return destination.endsWith(QLatin1String("-3")) && written == 0        ? EIO
               : destination.contains(QLatin1String("data.bin")) && written > 0 ? ENOSPC
                                                                                : 0;
    };
    // Both spellings are matched since a folder may come with or without a trailing slash; a
    // folder named something-2 then cannot be listed.
    installed.listFolder = [](const QString &folder) {
        return folder.endsWith(QLatin1String("-2/")) || folder.endsWith(QLatin1String("-2")) ? EACCES : 0;
    };
    // 100 free bytes for any folder makes the disk look full to every check of free space.
    installed.freeBytes = [](const QString &) { return std::optional<qint64>(100); };
    platform::SetFileFaultsForTesting(installed);
}

// Changes to both trees at fixed points of a run (before every copy), the same for the same seed
// whatever the number of workers: files deleted, made and renamed, folders swapped for links and links
// for folders, a backup copy made older in place. What workers read before a change must decide nothing
// after it.
class TreeChanges
{
public:
    // The folders of both trees are taken once, before the run, so what a change picks depends
    // only on the built trees and the step number.
    explicit TreeChanges(const QByteArray &root)
        : root_(root)
        , sourceFolders_(RandomTrees::Folders(root + "/src"))
        , destinationFolders_(RandomTrees::Folders(root + "/out"))
    {
        platform::FileFaults faults;
        // Only the first chunk of each copy (written 0) makes a change, so step_ counts copies
        // begun. The walk depth is how far the copy lies below root/out/src: for root /t,
        // /t/out/src/a/b/f has six slashes against four in /t/out/src/x, giving depth 2.
        faults.beforeCopyChunk = [this](const QString &destination, quint64 written) {
            if (written == 0)
                Change(step_++, Depth(EncodeFileName(destination)) - Depth(root_ + "/out/src/x"));
            // 0 lets each copy go on; this hook only changes the trees.
            return 0;
        };
        platform::SetFileFaultsForTesting(faults);
    }
    // Leaves no hook behind once the run's changes end.
    ~TreeChanges() { platform::SetFileFaultsForTesting({}); }

private:
    // The entries of folder of one kind, in name order.
    static std::vector<QByteArray> Entries(const QByteArray &folder, bool wanted(const struct stat &))
    {
        std::vector<QByteArray> names;
        if (DIR *dir = ::opendir(folder.constData())) {
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray path = folder + '/' + entry->d_name;
                struct stat info;
                // Names starting with a dot are skipped, which drops . and .. as well; lstat keeps
                // a link a link.
                if (entry->d_name[0] != '.' && ::lstat(path.constData(), &info) == 0 && wanted(info))
                    names.push_back(path);
            }
            ::closedir(dir);
        }
        // readdir gives the file system's own order; sorting makes every pick the same in both
        // runs.
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool IsFile(const struct stat &info) { return S_ISREG(info.st_mode); }
    static bool IsLink(const struct stat &info) { return S_ISLNK(info.st_mode); }
    // What a change makes gets a time of the trees', not of the moment: both runs make it alike.
    static void FixTime(const QByteArray &path)
    {
        // Two hours after the base time, an hour after the clock the fixture sets;
        // AT_SYMLINK_NOFOLLOW stamps a link itself, as made by changes 3 and 6.
        const timespec times[2] = {{kBaseTime + 7200, 0}, {kBaseTime + 7200, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    // Depth as a count of slashes; only differences of depths are used.
    static int Depth(const QByteArray &path) { return int(path.count('/')); }

    // A folder of folders below the walk's depth where there is one: the walk has not been there yet, and
    // workers may have read it already.
    static const QByteArray &Pick(const std::vector<QByteArray> &folders, int depth, int number)
    {
        // Depth is measured from the first folder of the list. With relative depths 0, 1, 2, 2 and
        // 3 and depth 1, the three deeper folders are candidates, and number 13 picks index 13 % 3
        // = 1. With none deeper the whole list is used, so the list must not be empty.
        std::vector<const QByteArray *> deeper;
        for (const QByteArray &folder : folders)
            if (Depth(folder) - Depth(folders.front()) > depth)
                deeper.push_back(&folder);
        return deeper.empty() ? folders[size_t(number) % folders.size()]
                              : *deeper[size_t(number) % deeper.size()];
    }

    // Source and destination follow different number sequences (step*5+3 and step*3+1), so changes
    // wander over both trees. The destination is asked for one level deeper because copies lie
    // under out/src, a level below the matching source folders.
    void Change(int step, int walkDepth)
    {
        const QByteArray number = QByteArray::number(step);
        const QByteArray &source = Pick(sourceFolders_, walkDepth, step * 5 + 3);
        const QByteArray &destination = Pick(destinationFolders_, walkDepth + 1, step * 3 + 1);
        const auto first = [](const std::vector<QByteArray> &entries) {
            return entries.empty() ? QByteArray() : entries.front();
        };
        // Either may be empty when the folder holds no file; a call on the empty path then fails
        // and that step leaves the trees as they were.
        const QByteArray file = first(Entries(source, IsFile));
        const QByteArray copy = first(Entries(destination, IsFile));
        // Eight kinds of change in turn: for step 11, 11 % 8 = 3 moves a source folder aside and
        // leaves a link in its place.
        switch (step % 8) {
        case 0:
            ::unlink(file.constData());
            break;
        case 1: {
            // A new file with the step number as its content, stamped with the trees' time so that
            // both runs make it alike.
            const int fd =
                ::open(QByteArray(source + "/new-" + number).constData(), O_WRONLY | O_CREAT, 0644);
            if (fd >= 0 && ::write(fd, number.constData(), size_t(number.size())) >= 0)
                ::close(fd);
            FixTime(source + "/new-" + number);
            break;
        }
        case 2:
            ::rename(file.constData(), QByteArray(source + "/renamed-" + number).constData());
            break;
        case 3:
            // The source root itself is never moved, and a link takes a folder's place only if the
            // move succeeded.
            if (source != root_ + "/src" &&
                ::rename(source.constData(), QByteArray(source + "-moved-" + number).constData()) == 0)
                ::symlink("elsewhere", source.constData());
            FixTime(source);
            break;
        case 4: {
            // Ten days (864000 s) before the base time: the backup copy now looks older than its
            // source.
            const timespec older[2] = {{kBaseTime - 864000, 0}, {kBaseTime - 864000, 0}};
            ::utimensat(AT_FDCWD, copy.constData(), older, AT_SYMLINK_NOFOLLOW);
            break;
        }
        case 5:
            ::unlink(copy.constData());
            break;
        case 6:
            // A backup folder swapped for a link to the source itself.
            if (destination != root_ + "/out" && destination != root_ + "/out/src" &&
                ::rename(destination.constData(), QByteArray(destination + "-old-" + number).constData()) ==
                    0)
                ::symlink(QByteArray(root_ + "/src").constData(), destination.constData());
            FixTime(destination);
            break;
        default:
            // Change 7 turns a source link back into an empty folder.
            if (const QByteArray link = first(Entries(source, IsLink));
                !link.isEmpty() && ::unlink(link.constData()) == 0)
                ::mkdir(link.constData(), 0755);
            break;
        }
    }

    QByteArray root_;
    std::vector<QByteArray> sourceFolders_;
    std::vector<QByteArray> destinationFolders_;
    // Copies begun so far; each copy's number chooses the change made before it.
    int step_ = 0;
};

// Each call builds the trees from the seed anew, so the run alone and the run with workers start
// from the same bytes.
Outcome RunOnce(const QByteArray &root, unsigned seed, const RunSettings &settings, int workers,
                bool changing = false)
{
    // A changing tree has more folders, so that changes often meet folders the workers read ahead.
    RandomTrees(root, seed, changing ? TreeShape{30, 3, 7} : TreeShape()).Build();
    std::filesystem::remove_all(std::string(HomeTrash().constData()));
    InstallFaults(settings.faults);
    // When changing, TreeChanges's hooks replace whatever InstallFaults installed.
    std::optional<TreeChanges> changes;
    if (changing)
        changes.emplace(root);
    Outcome outcome;
    {
        // The harness lives only in this block, so the run is over before the trees are
        // snapshotted.
        EngineHarness h;
        h.engine.SetWorkers(workers);
        h.counters.latestonly = settings.latestonly;
        h.engine.process(DecodeFileName(root + "/src"), DecodeFileName(root + "/out"), settings.copytype,
                         true, settings.propagate, settings.keepprev, settings.forcetimestamp);
        const auto &c = h.counters;
        outcome.counters = {c.filescopied,    c.filesskipped,   c.filesfailed, c.foldersfailed,
                            c.filesprocessed, c.foldersdeleted, c.filesdeleted};
        outcome.lowdiskrun = c.lowdiskrun;
        outcome.failedentries = c.failedentries;
        outcome.log = h.LogTexts();
    }
    // The changes end before the hooks are cleared, and both before the snapshots, so no change
    // lands in what is compared.
    changes.reset();
    platform::SetFileFaultsForTesting({});
    // Folder times are compared where every folder had its whole turn at a time the trees fix.
    outcome.destination = Snapshot(root + "/out", {false, !settings.faults && !changing});
    outcome.trash = TrashSnapshot(HomeTrash());
    return outcome;
}

void ExpectSameOutcome(const Outcome &alone, const Outcome &parallel)
{
    // Differences come out as text, so a failure shows what differs.
    EXPECT_EQ(Difference(alone.destination, parallel.destination), "");
    EXPECT_EQ(Difference(alone.trash, parallel.trash), "");
    EXPECT_EQ(alone.counters, parallel.counters);
    EXPECT_EQ(alone.lowdiskrun, parallel.lowdiskrun);
    // Lists are joined into one string each, so gtest prints both sides whole.
    EXPECT_EQ(alone.failedentries.join(QLatin1Char('\n')).toStdString(),
              parallel.failedentries.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(alone.log.join(QLatin1Char('\n')).toStdString(),
              parallel.log.join(QLatin1Char('\n')).toStdString());
}

class ParallelWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("TESSEL_TEST_WORKERS"))
            GTEST_SKIP() << "runs with one worker and with eight itself";
        // Every time the engine takes from now is the same in both runs, an hour after the trees'
        // base time.
        SetClockForTesting([] { return QDateTime::fromSecsSinceEpoch(kBaseTime + 3600); });
    }
    void TearDown() override
    {
        std::filesystem::remove_all(std::string(root().constData())); // read-only files too
        SetClockForTesting({});
        platform::SetFileFaultsForTesting({});
        std::filesystem::remove_all(std::string(HomeTrash().constData()));
    }
    QTemporaryDir dir;
    // The trees sit in a subfolder of the temporary folder, which RunOnce rebuilds and TearDown
    // removes.
    QByteArray root() const { return EncodeFileName(dir.path()) + "/trees"; }
};

TEST_F(ParallelWalk, EveryKindOfRunEndsTheSameWithWorkers)
{
    // Eleven settings, each run on three seeds, with every pair of runs compared.
    const RunSettings table[] = {
        {"plain copy", 0, 0, false, false, false, false},
        {"copy if newer", 1, 0, false, false, false, false},
        {"plain copy, mirrored", 0, 2, false, false, false, false},
        {"copy if newer, mirrored", 1, 2, false, false, false, false},
        {"copy if newer, mirrored once", 1, 1, false, false, false, false},
        {"plain copy, stamped tree", 0, 2, true, false, false, false},
        {"copy if newer, stamped sibling", 1, 0, true, false, false, false},
        {"copy if newer, forced stamp", 1, 2, true, true, false, false},
        {"latest only", 1, 2, false, false, true, false},
        {"copy if newer, mirrored, with faults", 1, 2, false, false, false, true},
        {"plain copy, with faults", 0, 0, false, false, false, true},
    };
    const unsigned firstSeed = FirstSeed();
    // Three consecutive seeds from FirstSeed, so a failing seed shows in the trace and can be run
    // again.
    for (unsigned round = 0; round < 3; ++round) {
        const unsigned seed = firstSeed + round;
        for (const RunSettings &settings : table) {
            SCOPED_TRACE(testing::Message() << settings.name << ", seed " << seed);
            ExpectSameOutcome(RunOnce(root(), seed, settings, 1),
                              RunOnce(root(), seed, settings, kManyWorkers));
            // The first differing row stops the test, so that one fault is not reported again for
            // each later row.
            ASSERT_FALSE(HasFailure());
        }
    }
}

TEST_F(ParallelWalk, AChangingTreeEndsTheSameWithWorkers)
{
    const RunSettings table[] = {
        {"copy if newer, mirrored", 1, 2, false, false, false, false},
        {"plain copy, mirrored", 0, 2, false, false, false, false},
        {"copy if newer", 1, 0, false, false, false, false},
    };
    const unsigned firstSeed = FirstSeed();
    for (unsigned round = 0; round < 5; ++round) {
        const unsigned seed = firstSeed + round;
        for (const RunSettings &settings : table) {
            SCOPED_TRACE(testing::Message() << settings.name << ", changing, seed " << seed);
            // The same seed and settings with and without workers: the changes come at the same
            // copies in both.
            ExpectSameOutcome(RunOnce(root(), seed, settings, 1, true),
                              RunOnce(root(), seed, settings, kManyWorkers, true));
            ASSERT_FALSE(HasFailure());
        }
    }
}

TEST_F(ParallelWalk, ListingHappensOnWorkerThreadsAheadOfTheWalk)
{
    const QByteArray src = root() + "/src";
    std::filesystem::create_directories(std::string(src.constData()));
    // 300 folders give the workers enough to list ahead of the walk.
    for (int i = 0; i < 300; ++i)
        ::mkdir(QByteArray(src + "/f" + QByteArray::number(i)).constData(), 0755);
    std::mutex mutex;
    std::set<std::thread::id> listers;
    platform::FileFaults faults;
    // Records the thread of each listing; the mutex is needed because workers list at the same
    // time.
    faults.listFolder = [&](const QString &) {
        std::lock_guard lock(mutex);
        listers.insert(std::this_thread::get_id());
        return 0;
    };
    platform::SetFileFaultsForTesting(faults);
    EngineHarness h;
    h.engine.SetWorkers(kManyWorkers);
    h.engine.process(DecodeFileName(src), DecodeFileName(root() + "/out"), 1, true, 2, false, false);
    platform::SetFileFaultsForTesting({});
    // The walk may list on the test's own thread; removing it leaves only worker threads.
    listers.erase(std::this_thread::get_id());
    EXPECT_FALSE(listers.empty());
    EXPECT_EQ(h.counters.foldersfailed, 0u);
}

TEST_F(ParallelWalk, ALinkWhereABackupFolderBelongsIsNeverListedThrough)
{
    // The source folder was a link at the last run, so the backup holds a link there; what it points at
    // has newer files of the same names, which must not pass for copies of the source's.
    TreeBuilder tree;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("/f%1").arg(i);
        tree.file(QStringLiteral("src/sub") + name, "source", FixedTime())
            .file(QStringLiteral("elsewhere") + name, "newer elsewhere", FixedTime(1));
    }
    tree.link(QStringLiteral("out/src/sub"), EncodeFileName(tree.path(QStringLiteral("elsewhere"))));
    const Tree elsewhere = ReadTree(tree.path(QStringLiteral("elsewhere")));
    EngineHarness h;
    h.engine.SetWorkers(kManyWorkers);
    h.engine.process(tree.path(QStringLiteral("src")), tree.path(QStringLiteral("out")), 1, true, 0, false,
                     false);
    // Five copies and no skips: the newer files behind the link did not make the source's look up
    // to date.
    EXPECT_EQ(h.counters.filescopied, 5u);
    EXPECT_EQ(h.counters.filesskipped, 0u);
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/src/sub"))),
              ReadTree(tree.path(QStringLiteral("src/sub"))));
    // Nothing was written into elsewhere through the link.
    EXPECT_EQ(ReadTree(tree.path(QStringLiteral("elsewhere"))), elsewhere);
}

TEST_F(ParallelWalk, WorkersReadAheadOnlyTheFilesTheItemsPatternMatches)
{
    // Reading a file the item does not copy costs the disk time for nothing, and may be no business of
    // the backup at all.
    const QByteArray src = root() + "/src";
    for (const char *folder : {"", "/a", "/a/b", "/c"}) {
        std::filesystem::create_directories(std::string(QByteArray(src + folder).constData()));
        for (const char *name : {"/wanted.txt", "/other.bin", "/ALSO.TXT"}) {
            QFile file(DecodeFileName(src + folder + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
    }
    // IN_OPEN on each folder reports by name each file opened in it; nonblocking, so reading ends
    // once the queue is empty.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const char *folder : {"", "/a", "/a/b", "/c"})
        ASSERT_GE(::inotify_add_watch(watch, QByteArray(src + folder).constData(), IN_OPEN), 0);
    EngineHarness h;
    h.engine.SetWorkers(kManyWorkers);
    // *.txt selects wanted.txt and ALSO.TXT in each of the four folders, 4 × 2 = 8 copies, so case
    // does not count; other.bin matches in none.
    h.engine.process(DecodeFileName(src + "/*.txt"), DecodeFileName(root() + "/out"), 0, true, 0, false,
                     false);
    EXPECT_EQ(h.counters.filescopied, 8u);
    std::vector<QByteArray> opened;
    alignas(inotify_event) char buffer[8192];
    // Each event is a header followed by len bytes of name, so the next one starts
    // sizeof(inotify_event) + len further on.
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Only .bin names are counted, since copying opens the .txt files anyway.
            if (event->len > 0 && QByteArray(event->name).endsWith(".bin"))
                opened.emplace_back(event->name);
        }
    ::close(watch);
    EXPECT_TRUE(opened.empty()) << opened.size() << " files opened that the pattern does not match";
}

// Records on which threads folders are listed, and at what priority the workers list them.
class ListingRecorder
{
public:
    // The hook is installed here, so the recorder must be made on the test's thread: main_ is
    // taken as that thread, and listings there count without recording a priority.
    ListingRecorder()
    {
        platform::FileFaults faults;
        faults.listFolder = [this](const QString &) {
            std::lock_guard lock(mutex_);
            ++listings_;
            if (std::this_thread::get_id() != main_)
                workerPriorities_.insert(platform::CurrentProcessPriority());
            return 0;
        };
        platform::SetFileFaultsForTesting(faults);
    }
    ~ListingRecorder() { platform::SetFileFaultsForTesting({}); }
    int listings() const
    {
        std::lock_guard lock(mutex_);
        return listings_;
    }
    std::set<platform::ProcessPriority> workerPriorities() const
    {
        std::lock_guard lock(mutex_);
        return workerPriorities_;
    }

private:
    // mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    const std::thread::id main_ = std::this_thread::get_id();
    int listings_ = 0;
    std::set<platform::ProcessPriority> workerPriorities_;
};

TEST_F(ParallelWalk, HeldWorkersStartNothingUntilLetGoAndEachListingComesWithItsFolder)
{
    const QByteArray src = root() + "/src", out = root() + "/out";
    for (const char *folder : {"/src/a", "/src/b/inner", "/src/c", "/out/b"})
        std::filesystem::create_directories(std::string(QByteArray(root() + folder).constData()));
    ::symlink(QByteArray(root() + "/src").constData(), QByteArray(out + "/c").constData());
    platform::FolderHandle sourceRoot, destinationRoot;
    ASSERT_EQ(platform::OpenFolderAsTyped(DecodeFileName(src), sourceRoot), 0);
    ASSERT_EQ(platform::OpenFolderAsTyped(DecodeFileName(out), destinationRoot), 0);
    ListingRecorder recorder;
    // Four workers at High priority, given opened handles of both roots together with their names.
    engine::FolderLookAhead ahead(
        4, platform::ProcessPriority::High,
        engine::LookAheadRoots{
            std::make_shared<const platform::FolderHandle>(std::move(sourceRoot)), DecodeFileName(src + '/'),
            std::make_shared<const platform::FolderHandle>(std::move(destinationRoot)), DecodeFileName(out)});
    // Held before any folder is added, so the sleep below shows that nothing starts while held.
    ahead.Hold(true);
    for (const char *name : {"a", "b", "c", "d"})
        ahead.Add(QLatin1String(name));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.listings(), 0);
    ahead.Hold(false);
    // Sources a, b and c, and the one destination folder there is, b.
    for (int waited = 0; recorder.listings() < 4 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(recorder.listings(), 4);
    // Take runs this while it waits; nothing needs serving here, and each Take waits 1 ms at most.
    const auto serve = [] {};
    // b is taken first, which makes a a folder the walk has passed over.
    const auto b = ahead.Take(QStringLiteral("b"), serve, std::chrono::milliseconds(1));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->relative, QStringLiteral("b"));
    EXPECT_TRUE(b->destination.listed);
    EXPECT_TRUE(b->destination.entries.empty());
    // Passed over by the walk: dropped, so that no later folder gets its listing.
    EXPECT_FALSE(ahead.Take(QStringLiteral("a"), serve, std::chrono::milliseconds(1)).has_value());
    // A destination folder that is a link is never read through.
    const auto c = ahead.Take(QStringLiteral("c"), serve, std::chrono::milliseconds(1));
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->destination.listed);
    const auto d = ahead.Take(QStringLiteral("d"), serve, std::chrono::milliseconds(1));
    ASSERT_TRUE(d.has_value());
    EXPECT_FALSE(d->destination.listed);
    EXPECT_TRUE(ahead.empty());
}

TEST_F(ParallelWalk, ALowRunListsWithFewerWorkersAllOfThemLow)
{
    const QByteArray src = root() + "/src";
    for (int i = 0; i < 200; ++i)
        std::filesystem::create_directories(
            std::string(QByteArray(src + "/f" + QByteArray::number(i)).constData()));
    ListingRecorder recorder;
    RunsHarness h;
    h.runs.folderengine().SetWorkers(kManyWorkers);
    // One group holding one copy item from src into out.
    const int group = h.AddGroup(
        QStringLiteral("Docs"), {CopyItem("item", DecodeFileName(src), dir.path() + QStringLiteral("/out"))});
    // A low run: every listing on a worker must come at Low priority.
    h.runs.Low1Click();
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(recorder.workerPriorities(),
              std::set<platform::ProcessPriority>{platform::ProcessPriority::Low});
    h.runs.High1Click();
    h.runs.backuponegroup(group, false, false);
    // The set keeps Low from the first run, so after the high run it holds both.
    EXPECT_EQ(recorder.workerPriorities(),
              (std::set<platform::ProcessPriority>{platform::ProcessPriority::Low,
                                                   platform::ProcessPriority::High}));
    // After both runs the process is back at High, so the low run left no low priority behind.
    EXPECT_EQ(platform::CurrentProcessPriority(), platform::ProcessPriority::High);
}

// Names of temporary copies anywhere below root.
std::vector<QByteArray> TemporaryFiles(const TreeSnapshot &tree)
{
    // A path counts as a temporary copy if it holds the prefix anywhere, not only at the start of
    // its name.
    std::vector<QByteArray> found;
    for (const auto &[path, text] : tree)
        if (path.contains(platform::kTemporaryCopyPrefix))
            found.push_back(path);
    return found;
}

TEST_F(ParallelWalk, NothingIsCommittedAfterStop)
{
    // Stop is pressed at many points of a mirror run; what the destination and the trash hold when it is
    // pressed is what they hold when the run has ended, and no temporary copy is left anywhere.
    const RunSettings settings{"mirror", 0, 2, false, false, false, false};
    for (int workers : {1, kManyWorkers}) {
        // Stop comes at message 1, 2, 3, 5 and on with growing gaps, so it meets the run both
        // early and late.
        for (int stopAt : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, stop at message " << stopAt);
            RandomTrees(root(), 3).Build();
            std::filesystem::remove_all(std::string(HomeTrash().constData()));
            EngineHarness h;
            h.engine.SetWorkers(workers);
            TreeSnapshot atStop, trashAtStop;
            int pumps = 0;
            // Stop is set at the stopAt-th pump, and the destination and trash are snapshotted at
            // that same moment.
            h.view.onPump = [&] {
                if (++pumps != stopAt)
                    return;
                h.counters.stoprequested = true;
                atStop = Snapshot(root() + "/out");
                for (const QByteArray &inFlight : TemporaryFiles(atStop))
                    atStop.erase(inFlight); // a copy under way when Stop is pressed
                trashAtStop = TrashSnapshot(HomeTrash());
            };
            h.engine.process(DecodeFileName(root() + "/src"), DecodeFileName(root() + "/out"),
                             settings.copytype, true, settings.propagate, false, false);
            if (pumps < stopAt)
                continue; // the run ended before
            const auto after = Snapshot(root() + "/out");
            EXPECT_EQ(Difference(atStop, after), "");
            EXPECT_EQ(Difference(trashAtStop, TrashSnapshot(HomeTrash())), "");
            // No temporary copy is left in the destination once the run has ended.
            EXPECT_EQ(TemporaryFiles(after), std::vector<QByteArray>());
        }
    }
}

} // namespace
} // namespace tessel::test
