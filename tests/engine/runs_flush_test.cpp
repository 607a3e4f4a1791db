/*
 * Tests that a run's end flushes every file system it wrote to before it logs the summary. SetUp
 * installs a file-fault hook that records each flushed folder and a snapshot of the backup log at
 * that moment, and returns `failWith` as the flush's error (0 means success). One test mounts a
 * small tmpfs as a second file system, one makes the flush fail with EIO, and one slows the flush
 * down to see whether the window is still served. Comparing open descriptors before and after each
 * run checks that the flushes leave nothing open.
 */
#include "common/system_error.h"
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "runs_test_support.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace tessel::test {
namespace {

int OpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Every flush the run end asks for, with what the backup log held at that moment.
class RunEndFlush : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::FileFaults faults;
        // Runs once per flush. The log snapshot shows what had been written before that flush.
        faults.flushFileSystem = [this](const QString &folder) {
            flushed.append(folder);
            logAtFlush = h.LogTexts();
            return failWith;
        };
        platform::SetFileFaultsForTesting(faults);
    }
    void TearDown() override
    {
        // Clears the hook so later tests get real flushes.
        platform::SetFileFaultsForTesting({});
        QLocale::setDefault(QLocale::c());
    }

    RunsHarness h;
    TreeBuilder tree;
    QStringList flushed;
    QStringList logAtFlush;
    int failWith = 0;
};

TEST_F(RunEndFlush, EveryFileSystemWrittenToIsFlushedBeforeTheSummary)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString drive = tree.path(QStringLiteral("drive"));
    tree.folder(QStringLiteral("drive"));
    if (::mount("tmpfs", platform::EncodeFileName(drive).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Detach-unmounts the tmpfs on every way out of the test, including an early return from a
    // failed assertion.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{platform::EncodeFileName(drive)};
    tree.file(QStringLiteral("src/Docs/a.txt"), "a")
        .file(QStringLiteral("src/Music/b.mp3"), "b")
        .file(QStringLiteral("drive/Music/stale.mp3"), "stale");
    // "docs" writes to out on the test tree's file system, and "music" writes to the tmpfs, where
    // dopropagate also deletes stale.mp3. Each destination gets the source folder's name appended,
    // so src/Docs into out gives out/Docs.
    const int group = h.AddGroup(QStringLiteral("Two drives"),
                                 {CopyItem(QStringLiteral("docs"), tree.path(QStringLiteral("src/Docs")),
                                           tree.path(QStringLiteral("out")), nopropagate, kCopyIfNewer),
                                  CopyItem(QStringLiteral("music"), tree.path(QStringLiteral("src/Music")),
                                           drive, dopropagate, kCopyIfNewer)});
    const int descriptors = OpenDescriptors();

    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(flushed,
              (QStringList{tree.path(QStringLiteral("out/Docs")), drive + QStringLiteral("/Music")}));
    // An empty snapshot means the summary was logged only after the last flush.
    EXPECT_TRUE(logAtFlush.isEmpty()); // nothing said before the copies are on the disk
    EXPECT_EQ(h.LogTexts().size(), 2); // the summary and its separator
    EXPECT_EQ(h.windows.results.size(), 1u);
    EXPECT_TRUE(h.windows.reports.empty());
    EXPECT_FALSE(h.run.backingup);
    EXPECT_EQ(OpenDescriptors(), descriptors);

    // A re-run that finds everything in place writes nothing, so flushes nothing.
    flushed.clear();
    // With kCopyIfNewer both files are skipped and stale.mp3 is already gone.
    h.runs.backuponegroup(group, false, false);
    EXPECT_EQ(h.run.counters.filesskipped, 2u);
    EXPECT_TRUE(flushed.isEmpty());
}

TEST_F(RunEndFlush, AFailedFlushIsAFailedFolderAndTheRunStillEnds)
{
    tree.file(QStringLiteral("src/Docs/a.txt"), "a");
    // The flush reports EIO, while the copy itself succeeds.
    failWith = EIO;
    titemrecord item = CopyItem(QStringLiteral("docs"), tree.path(QStringLiteral("src/Docs")),
                                tree.path(QStringLiteral("out")));
    const int descriptors = OpenDescriptors();

    h.runs.backuponeitem(item, engine::RunWindowOwner::mainwindow, false, false);

    EXPECT_EQ(h.run.counters.filescopied, 1u);
    EXPECT_EQ(h.run.counters.foldersfailed, 1u);
    // The failed flush is recorded under the folder, with the system's text for the error.
    EXPECT_EQ(h.run.counters.failedentries,
              QStringList{QStringLiteral("Folder: ") + tree.path(QStringLiteral("out/Docs")) +
                          QStringLiteral("    - [not written to the disk: ") + SystemErrorText(EIO) +
                          QLatin1Char(']')});
    EXPECT_FALSE(h.run.backingup);
    // A failed entry makes the report window follow the results window.
    EXPECT_EQ(h.windows.order, (QStringList{QStringLiteral("results"), QStringLiteral("report")}));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(RunEndFlush, TheWindowStaysAliveWhileTheDriveTakesItsTime)
{
    tree.file(QStringLiteral("src/Docs/a.txt"), "a");
    // The drive answers only once the window has been served during the flush (or after ten seconds,
    // so that a broken run end fails this test instead of hanging it).
    std::atomic<bool> flushing = false, servedWhileFlushing = false;
    platform::FileFaults faults;
    // The hook blocks the flush while the pump has to run at the same moment, so the two flags are
    // shared between threads and are atomic.
    faults.flushFileSystem = [&](const QString &) {
        flushing = true;
        // At most 1000 waits of 10 ms, which is the ten-second limit.
        for (int wait = 0; wait < 1000 && !servedWhileFlushing; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    };
    platform::SetFileFaultsForTesting(faults);
    QString labelWhileFlushing;
    h.view.onPump = [&] {
        if (flushing && !servedWhileFlushing) {
            // The label is taken at the first pump that happens during the flush.
            labelWhileFlushing = h.view.labels[engine::RunLabel::copyinglabel];
            EXPECT_TRUE(h.run.backingup); // a Backup click now only beeps
            servedWhileFlushing = true;
        }
    };
    titemrecord item = CopyItem(QStringLiteral("docs"), tree.path(QStringLiteral("src/Docs")),
                                tree.path(QStringLiteral("out")));

    h.runs.backuponeitem(item, engine::RunWindowOwner::mainwindow, false, false);

    EXPECT_TRUE(servedWhileFlushing);
    EXPECT_EQ(labelWhileFlushing, QStringLiteral("Writing to disk"));
    // After the run ends, the copying display is hidden.
    EXPECT_FALSE(h.view.copyingVisible);
    EXPECT_EQ(h.windows.results.size(), 1u);
}

} // namespace
} // namespace tessel::test
