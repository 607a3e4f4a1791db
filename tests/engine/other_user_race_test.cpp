#include "platform/file_name_codec.h"
#include "support/engine_harness.h"
#include "support/other_user.h"
#include "support/tree_snapshot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Root backs up folders that another user owns and keeps working in: at the first sign of the run in a
// folder, that user swaps a folder for a symbolic link to a sentinel tree outside the item (root's own
// files, a root-only folder, device nodes, a set-user program). Whatever the moment, the run must never
// write, change, link, delete or read anything of the sentinel, nor put it into the trash or the backup.
namespace tessel::test {
namespace {

constexpr int kFiles = 80; // enough files after the swap that a run led astray always shows it
constexpr int kTrials = 2; // per case and number of workers
constexpr char kSecret[] = "ROOT-ONLY";

QByteArray Number(int i)
{
    return QByteArray::number(i);
}

void Write(const QByteArray &path, const QByteArray &content, mode_t mode = 0644)
{
    std::filesystem::create_directories(std::string(path.left(path.lastIndexOf('/')).constData()));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::fchmod(fd, mode);
    ::close(fd);
}

void Folder(const QByteArray &path)
{
    std::filesystem::create_directories(std::string(path.constData()));
}

// Files f0, f1, ... in folder, each holding tag and its number.
void Files(const QByteArray &folder, const QByteArray &tag, mode_t mode = 0644, int from = 0, int to = kFiles)
{
    Folder(folder);
    for (int i = from; i < to; ++i)
        Write(folder + "/f" + Number(i), tag + ' ' + Number(i), mode);
}

struct RaceCase
{
    const char *name;
    quint8 copytype;
    quint8 propagate;
    std::function<void(const QByteArray &root)> prepare; // source and destination, below root
    const char *watched;                                 // below root
    quint32 events;
    const char *swapped; // below root
    const char *target;  // below root/sentinel
    bool blockTrash = false;
};

class OtherUserRaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "playing another user needs root: a child process becomes nobody";
        if (qEnvironmentVariableIsSet("TESSEL_TEST_WORKERS"))
            GTEST_SKIP() << "runs with one worker and with eight itself";
    }
    void TearDown() override { std::filesystem::remove_all(std::string(HomeTrash().constData())); }

    static QByteArray HomeTrash() { return qgetenv("XDG_DATA_HOME") + "/Trash"; }

    // Root's own things, outside every item, under the same names the items use.
    static void BuildSentinel(const QByteArray &sentinel)
    {
        Files(sentinel + "/plain", "sentinel");
        Files(sentinel + "/readonly", "sentinel read-only", 0444);
        Files(sentinel + "/secrets", kSecret, 0600, 0, kFiles / 2);
        // Device nodes where files are expected: opening one may start something (a watchdog reboots).
        for (int i = kFiles / 2; i < kFiles; ++i)
            ASSERT_EQ(::mknod(QByteArray(sentinel + "/secrets/f" + Number(i)).constData(), S_IFCHR | 0600,
                              makedev(1, 3)),
                      0);
        ASSERT_EQ(::chmod(QByteArray(sentinel + "/secrets").constData(), 0700), 0);
        Files(sentinel + "/setuid", "sentinel program", 04755, 0, 1);
    }

    void RunCase(const RaceCase &c, int workers)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
        int swapped = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            QTemporaryDir dir;
            const QByteArray root = platform::EncodeFileName(dir.path());
            ASSERT_EQ(::chmod(root.constData(), 0755), 0);
            const QByteArray sentinel = root + "/sentinel";
            BuildSentinel(sentinel);
            c.prepare(root);
            GiveToOtherUser(root + "/src");
            GiveToOtherUser(root + "/out");
            std::filesystem::remove_all(std::string(HomeTrash().constData()));
            if (c.blockTrash)
                Write(HomeTrash(), "no trash here");
            const TreeSnapshot before = Snapshot(sentinel, {false, true});

            {
                QuietWatch watch(FoldersBelow(sentinel));
                LinkSwapper other(
                    {{root + '/' + c.watched, c.events, root + '/' + c.swapped, sentinel + '/' + c.target}});
                ASSERT_TRUE(other.started());
                EngineHarness h;
                h.engine.SetWorkers(workers);
                // A quick other user: once the run has given the sign, it waits a moment for the swap
                // wherever it lets the window's messages run, as it would for a click on Pause.
                int waited = 0;
                bool deleting = false;
                h.view.onPump = [&] {
                    // A mirror deletes after its walk: its deletions get a wait of their own.
                    if (!deleting && h.counters.filesdeleted > 0) {
                        deleting = true;
                        waited = 0;
                    }
                    if (waited < 200 && !other.WaitForSwap(5))
                        waited += 5;
                };
                h.engine.process(platform::DecodeFileName(root + "/src/Docs"),
                                 platform::DecodeFileName(root + "/out"), c.copytype, true, c.propagate,
                                 false, false);
                swapped += other.Finish();
                const std::vector<QByteArray> touched = watch.Touched();
                EXPECT_TRUE(touched.empty())
                    << touched.size() << " times, first " << touched.front().constData();
            }
            EXPECT_EQ(Difference(before, Snapshot(sentinel, {false, true})), "");
            EXPECT_FALSE(AnyFileHolds(root + "/out", kSecret)) << "root's secret in the backup";
            EXPECT_FALSE(AnyFileHolds(HomeTrash(), "sentinel")) << "the sentinel in the trash";
            std::filesystem::remove_all(std::string(root.constData()));
            if (HasFailure())
                return;
        }
        // A trial in which the other user never got to swap proves nothing.
        EXPECT_GT(swapped, 0);
    }
};

const RaceCase kCases[] = {
    {"files copied into a destination folder swapped for a link", 0, 0,
     [](const QByteArray &root) {
         Files(root + "/src/Docs/sub", "source");
         Folder(root + "/out/Docs/sub");
     },
     "out/Docs/sub", IN_CREATE | IN_MOVED_TO, "out/Docs/sub", "plain"},
    {"stale files mirrored away from a destination folder swapped for a link", 1, 2,
     [](const QByteArray &root) {
         Write(root + "/src/Docs/old/keep", "keep");
         Write(root + "/out/Docs/old/keep", "keep");
         Files(root + "/out/Docs/old", "stale");
     },
     "out/Docs/old", IN_MOVED_FROM | IN_DELETE, "out/Docs/old", "plain"},
    {"a stale tree mirrored away, swapped for a link", 1, 2,
     [](const QByteArray &root) {
         Write(root + "/src/Docs/keep", "keep");
         Files(root + "/out/Docs/gone", "stale");
     },
     "out/Docs/gone", IN_MOVED_FROM | IN_DELETE, "out/Docs/gone", "plain"},
    {"a source folder swapped for a link to root's files and devices", 0, 0,
     [](const QByteArray &root) {
         Files(root + "/src/Docs", "source top", 0644, 0, 40);
         Files(root + "/src/Docs/sub", "source");
     },
     "src/Docs", IN_ACCESS, "src/Docs/sub", "secrets"},
    {"read-only stale files made writable through a folder swapped for a link", 1, 2,
     [](const QByteArray &root) {
         Write(root + "/src/Docs/old/keep", "keep");
         Write(root + "/out/Docs/old/keep", "keep");
         Files(root + "/out/Docs/old", "stale", 0444);
     },
     "out/Docs/old", IN_ATTRIB, "out/Docs/old", "readonly", true},
    {"a further name linked through a folder swapped for a link", 0, 0,
     [](const QByteArray &root) {
         Files(root + "/src/Docs/a", "source");
         Folder(root + "/src/Docs/b");
         ASSERT_EQ(::link(QByteArray(root + "/src/Docs/a/f0").constData(),
                          QByteArray(root + "/src/Docs/b/f0").constData()),
                   0);
         Folder(root + "/out/Docs/a");
     },
     "out/Docs/a", IN_CREATE | IN_MOVED_TO, "out/Docs/a", "setuid"},
};

TEST_F(OtherUserRaces, NothingOutsideTheTreesIsEverWrittenDeletedOrRead)
{
    for (const RaceCase &c : kCases)
        for (const int workers : {1, 8})
            RunCase(c, workers);
}

} // namespace
} // namespace tessel::test
