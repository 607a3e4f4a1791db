#include "common/clock.h"
#include "engine/folder_look_ahead.h"
#include "platform/fault_injection.h"
#include "platform/file_copy.h"
#include "platform/file_name_codec.h"
#include "platform/process_priority.h"
#include "runs_test_support.h"
#include "support/engine_harness.h"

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

constexpr int kManyWorkers = 8;
constexpr time_t kBaseTime = 1700000000; // 2023, well inside what packed ages hold

// Builds the same random source and destination trees for the same seed, under fixed paths: files of
// every size class, hard links, symbolic links, FIFOs, names that are not UTF-8, read-only files, times
// within two seconds of each other, and a destination with missing, older, newer, equal, foreign and
// extra entries.
class RandomTrees
{
public:
    RandomTrees(const QByteArray &root, unsigned seed)
        : root_(root)
        , seed_(seed)
    {}

    void Build()
    {
        sourceFiles_.clear();
        std::filesystem::remove_all(std::string(root_.constData()));
        random_.seed(seed_);
        MakeFolder(root_);
        MakeFolder(root_ + "/src");
        MakeFolder(root_ + "/out");
        MakeFolder(root_ + "/out/src");
        FillSource(root_ + "/src", root_ + "/out/src", 0);
    }

private:
    unsigned Pick(unsigned below) { return unsigned(random_() % below); }

    static void MakeFolder(const QByteArray &path)
    {
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
    }

    QByteArray Name(unsigned index)
    {
        static const char *const pieces[] = {"report",  "Report",       "notes.txt", "a",   "photo.JPG",
                                             "caf\xe9", "\xff\xfe-raw", "data.bin",  "x y", "7"};
        return QByteArray(pieces[Pick(std::size(pieces))]) + '-' + QByteArray::number(index);
    }

    QByteArray Content()
    {
        const unsigned roll = Pick(100);
        const size_t size = roll < 2 ? 60000 + Pick(300000) : roll < 10 ? 2000 + Pick(20000) : Pick(2000);
        QByteArray data(qsizetype(size), '\0');
        for (char &c : data)
            c = char(random_());
        return data;
    }

    void WriteFile(const QByteArray &path, const QByteArray &data, time_t mtime, mode_t mode)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::fchmod(fd, mode);
        ::close(fd);
        SetTime(path, mtime);
    }

    static void SetTime(const QByteArray &path, time_t mtime)
    {
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    // A time near the base: within two seconds of another often, a day away sometimes.
    time_t Time() { return kBaseTime + time_t(Pick(7)) - 3 + (Pick(5) == 0 ? 86400 * time_t(Pick(3)) : 0); }

    // The destination's counterpart of a source file: missing, the same, older, newer, or of another kind.
    void Counterpart(const QByteArray &path, const QByteArray &data, time_t mtime, bool link)
    {
        const unsigned roll = Pick(100);
        if (roll < 30 || path.startsWith('/') == false)
            return;
        if (roll < 85) {
            const time_t when = roll < 55   ? mtime
                                : roll < 70 ? mtime - time_t(Pick(3))
                                            : mtime + time_t(Pick(3));
            if (link) {
                ::symlink(data.constData(), path.constData());
                SetTime(path, when);
            } else {
                WriteFile(path, roll < 55 ? data : Content(), when, 0644);
            }
        } else if (roll < 93) {
            MakeFolder(path);
            WriteFile(path + "/inside", Content(), Time(), 0644);
        } else {
            ::symlink("elsewhere", path.constData());
            SetTime(path, Time());
        }
    }

    void FillSource(const QByteArray &source, const QByteArray &destination, int depth)
    {
        const unsigned entries = 2 + Pick(12);
        for (unsigned i = 0; i < entries; ++i) {
            const QByteArray name = Name(i);
            const QByteArray from = source + '/' + name;
            const QByteArray to = destination.isEmpty() ? QByteArray() : destination + '/' + name;
            const unsigned kind = Pick(100);
            if (kind < 75 && kind >= 68 && !sourceFiles_.empty()) {
                // A further name of a file made before, in this folder or another one.
                ASSERT_EQ(
                    ::link(sourceFiles_[Pick(unsigned(sourceFiles_.size()))].constData(), from.constData()),
                    0);
            } else if (kind < 75) {
                const QByteArray data = Content();
                const time_t mtime = Time();
                WriteFile(from, data, mtime, Pick(6) == 0 ? 0444 : 0644);
                sourceFiles_.push_back(from);
                Counterpart(to, data, mtime, false);
            } else if (kind < 85) {
                const QByteArray target = "target-" + QByteArray::number(Pick(5));
                ASSERT_EQ(::symlink(target.constData(), from.constData()), 0);
                const time_t mtime = Time();
                SetTime(from, mtime);
                Counterpart(to, target, mtime, true);
            } else if (kind < 90) {
                ASSERT_EQ(::mkfifo(from.constData(), 0644), 0);
            } else if (depth < 4) {
                MakeFolder(from);
                const unsigned roll = Pick(10);
                if (roll < 7 && !to.isEmpty())
                    MakeFolder(to);
                else if (roll == 7 && !to.isEmpty())
                    WriteFile(to, "a file where a folder belongs", Time(), 0644);
                FillSource(from, roll < 7 ? to : QByteArray(), depth + 1);
            }
        }
        // What the destination has that the source lacks: files, links and whole folders.
        if (destination.isEmpty() || !std::filesystem::is_directory(std::string(destination.constData())))
            return;
        for (unsigned i = 0, extras = Pick(4); i < extras; ++i) {
            const QByteArray extra = destination + "/gone-" + QByteArray::number(i);
            switch (Pick(3)) {
            case 0:
                WriteFile(extra, Content(), Time(), 0444);
                break;
            case 1:
                ::symlink("nowhere", extra.constData());
                SetTime(extra, Time());
                break;
            default:
                MakeFolder(extra);
                MakeFolder(extra + "/deeper");
                WriteFile(extra + "/deeper/old", Content(), Time(), 0644);
                break;
            }
        }
    }

    QByteArray root_;
    unsigned seed_;
    std::mt19937 random_;
    std::vector<QByteArray> sourceFiles_;
};

// Everything below root, names as bytes: kind, permission bits, size, time to the nanosecond, content
// (by digest) or link target. Folder times are left out: the system sets them when entries change.
std::map<QByteArray, QByteArray> Snapshot(const QByteArray &root, bool trashInfo = false)
{
    std::map<QByteArray, QByteArray> result;
    std::vector<QByteArray> pending{QByteArray()};
    while (!pending.empty()) {
        const QByteArray relative = pending.back();
        pending.pop_back();
        DIR *dir = ::opendir(QByteArray(root + relative).constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = relative + '/' + name;
            struct stat info;
            if (::lstat(QByteArray(root + path).constData(), &info) != 0)
                continue;
            QByteArray &text = result[path];
            text = QByteArray::number(info.st_mode, 8);
            if (S_ISDIR(info.st_mode)) {
                pending.push_back(path);
                continue;
            }
            text += ' ' + QByteArray::number(qint64(info.st_size)) + ' ' +
                    QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ';
            if (S_ISLNK(info.st_mode)) {
                char target[4096];
                const ssize_t length = ::readlink(QByteArray(root + path).constData(), target, sizeof target);
                text += QByteArray(target, length < 0 ? 0 : qsizetype(length));
            } else if (S_ISREG(info.st_mode)) {
                QFile file(DecodeFileName(root + path));
                QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
                if (trashInfo && path.endsWith(".trashinfo")) {
                    // When it was deleted differs from run to run; where it came from must not.
                    data = data.left(data.indexOf("DeletionDate="));
                    text = QByteArray::number(info.st_mode, 8) + ' ';
                } else {
                    text += QByteArray::number(qint64(info.st_nlink)) + " names "; // hard links made alike
                }
                text += QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
            }
        }
        ::closedir(dir);
    }
    return result;
}

// The entries in which two snapshots differ, one line each; empty when they are the same.
std::string Difference(const std::map<QByteArray, QByteArray> &first,
                       const std::map<QByteArray, QByteArray> &second)
{
    std::string lines;
    for (const auto &[path, text] : first) {
        const auto other = second.find(path);
        if (other == second.end())
            lines += "only first:  " + path.toStdString() + "\n";
        else if (other->second != text)
            lines += "changed:     " + path.toStdString() + " " + text.toStdString() + " / " +
                     other->second.toStdString() + "\n";
    }
    for (const auto &[path, text] : second)
        if (!first.count(path))
            lines += "only second: " + path.toStdString() + "\n";
    return lines;
}

QByteArray HomeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// What one run left behind, all of it comparable byte for byte.
struct Outcome
{
    std::map<QByteArray, QByteArray> destination;
    std::map<QByteArray, QByteArray> trash;
    std::vector<quint64> counters;
    bool lowdiskrun = false;
    QStringList failedentries;
    QStringList log;
    bool operator==(const Outcome &) const = default;
};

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
    if (!faults) {
        platform::SetFileFaultsForTesting({});
        return;
    }
    platform::FileFaults installed;
    installed.beforeCopyChunk = [](const QString &destination, quint64 written) {
        return destination.endsWith(QLatin1String("-3")) && written == 0        ? EIO
               : destination.contains(QLatin1String("data.bin")) && written > 0 ? ENOSPC
                                                                                : 0;
    };
    installed.listFolder = [](const QString &folder) {
        return folder.endsWith(QLatin1String("-2/")) || folder.endsWith(QLatin1String("-2")) ? EACCES : 0;
    };
    installed.freeBytes = [](const QString &) { return std::optional<qint64>(100); };
    platform::SetFileFaultsForTesting(installed);
}

Outcome RunOnce(const QByteArray &root, unsigned seed, const RunSettings &settings, int workers)
{
    RandomTrees(root, seed).Build();
    std::filesystem::remove_all(std::string(HomeTrash().constData()));
    InstallFaults(settings.faults);
    Outcome outcome;
    {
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
    platform::SetFileFaultsForTesting({});
    outcome.destination = Snapshot(root + "/out");
    outcome.trash = Snapshot(HomeTrash(), true);
    return outcome;
}

class ParallelWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    QByteArray root() const { return EncodeFileName(dir.path()) + "/trees"; }
};

TEST_F(ParallelWalk, EveryKindOfRunEndsTheSameWithWorkers)
{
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
    // Seeds vary from run to run of the suite, so that CI keeps trying new trees; a failure names its seed.
    const unsigned firstSeed = unsigned(std::random_device{}());
    for (unsigned round = 0; round < 3; ++round) {
        const unsigned seed = firstSeed + round;
        for (const RunSettings &settings : table) {
            SCOPED_TRACE(testing::Message() << settings.name << ", seed " << seed);
            const Outcome alone = RunOnce(root(), seed, settings, 1);
            const Outcome parallel = RunOnce(root(), seed, settings, kManyWorkers);
            EXPECT_EQ(Difference(alone.destination, parallel.destination), "");
            EXPECT_EQ(Difference(alone.trash, parallel.trash), "");
            EXPECT_EQ(alone.counters, parallel.counters);
            EXPECT_EQ(alone.lowdiskrun, parallel.lowdiskrun);
            EXPECT_EQ(alone.failedentries.join(QLatin1Char('\n')).toStdString(),
                      parallel.failedentries.join(QLatin1Char('\n')).toStdString());
            EXPECT_EQ(alone.log.join(QLatin1Char('\n')).toStdString(),
                      parallel.log.join(QLatin1Char('\n')).toStdString());
            ASSERT_FALSE(HasFailure());
        }
    }
}

TEST_F(ParallelWalk, ListingHappensOnWorkerThreadsAheadOfTheWalk)
{
    const QByteArray src = root() + "/src";
    std::filesystem::create_directories(std::string(src.constData()));
    for (int i = 0; i < 300; ++i)
        ::mkdir(QByteArray(src + "/f" + QByteArray::number(i)).constData(), 0755);
    std::mutex mutex;
    std::set<std::thread::id> listers;
    platform::FileFaults faults;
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
    listers.erase(std::this_thread::get_id());
    EXPECT_FALSE(listers.empty());
    EXPECT_EQ(h.counters.foldersfailed, 0u);
}

// Records on which threads folders are listed, and at what priority the workers list them.
class ListingRecorder
{
public:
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
    engine::FolderLookAhead ahead(
        4, platform::ProcessPriority::High,
        engine::LookAheadRoots{
            std::make_shared<const platform::FolderHandle>(std::move(sourceRoot)), DecodeFileName(src + '/'),
            std::make_shared<const platform::FolderHandle>(std::move(destinationRoot)), DecodeFileName(out)});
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
    const auto serve = [] {};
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
    const int group = h.AddGroup(
        QStringLiteral("Docs"), {CopyItem("item", DecodeFileName(src), dir.path() + QStringLiteral("/out"))});
    h.runs.Low1Click();
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(recorder.workerPriorities(),
              std::set<platform::ProcessPriority>{platform::ProcessPriority::Low});
    h.runs.High1Click();
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(recorder.workerPriorities(),
              (std::set<platform::ProcessPriority>{platform::ProcessPriority::Low,
                                                   platform::ProcessPriority::High}));
    EXPECT_EQ(platform::CurrentProcessPriority(), platform::ProcessPriority::High);
}

// Names of temporary copies anywhere below root.
std::vector<QByteArray> TemporaryFiles(const std::map<QByteArray, QByteArray> &tree)
{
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
        for (int stopAt : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, stop at message " << stopAt);
            RandomTrees(root(), 3).Build();
            std::filesystem::remove_all(std::string(HomeTrash().constData()));
            EngineHarness h;
            h.engine.SetWorkers(workers);
            std::map<QByteArray, QByteArray> atStop, trashAtStop;
            int pumps = 0;
            h.view.onPump = [&] {
                if (++pumps != stopAt)
                    return;
                h.counters.stoprequested = true;
                atStop = Snapshot(root() + "/out");
                for (const QByteArray &inFlight : TemporaryFiles(atStop))
                    atStop.erase(inFlight); // a copy under way when Stop is pressed
                trashAtStop = Snapshot(HomeTrash(), true);
            };
            h.engine.process(DecodeFileName(root() + "/src"), DecodeFileName(root() + "/out"),
                             settings.copytype, true, settings.propagate, false, false);
            if (pumps < stopAt)
                continue; // the run ended before
            const auto after = Snapshot(root() + "/out");
            EXPECT_EQ(Difference(atStop, after), "");
            EXPECT_EQ(Difference(trashAtStop, Snapshot(HomeTrash(), true)), "");
            EXPECT_EQ(TemporaryFiles(after), std::vector<QByteArray>());
        }
    }
}

} // namespace
} // namespace tessel::test
