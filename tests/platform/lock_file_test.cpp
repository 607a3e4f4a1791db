/*
 * Checks ExclusiveFileLock, which makes or opens a lock file by name and tries for up to a given
 * number of milliseconds to hold an exclusive lock on it; Held tells whether it did, and
 * destroying the object lets go. The tests check that one holder at a time has the lock, that a
 * waiter gets it once the holder lets go, and that no lock is had through a symlink or in a
 * missing folder.
 */
#include "platform/file_name_codec.h"
#include "platform/lock_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessel::platform {
namespace {

class LockFile : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return dir_.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    QTemporaryDir dir_;
};

TEST_F(LockFile, TakenInTurns)
{
    const QString name = Path("settings.lock");
    // Held in an optional so another thread can destroy it with reset while a later constructor is
    // still waiting; a wait of 0 means a single try.
    std::optional<ExclusiveFileLock> first(std::in_place, name, 0);
    ASSERT_TRUE(first->Held());
    struct stat status = {};
    ASSERT_EQ(::stat(EncodeFileName(name).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the lock file is private";

    {
        // Waits 50 ms, then gives up while the first holder keeps the lock.
        const ExclusiveFileLock second(name, 50);
        EXPECT_FALSE(second.Held()) << "the lock is not had while another holds it";
    }

    // A holder that lets go while another waits hands the lock over.
    std::thread release([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first.reset();
    });
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 s; the holder lets go after about 100 ms, so staying under 5 s shows the
    // waiter woke when the lock was released rather than at its timeout.
    const ExclusiveFileLock third(name, 10000);
    release.join();
    EXPECT_TRUE(third.Held());
    EXPECT_LT(waited.elapsed(), 5000);
    // Letting go does not remove the lock file.
    EXPECT_TRUE(QFile::exists(name)) << "letting go leaves the lock file";
}

TEST_F(LockFile, NotHeldWhereNoLockFileCanBeOpened)
{
    ASSERT_EQ(::symlink("target", EncodeFileName(Path("link.lock")).constData()), 0);
    const ExclusiveFileLock throughLink(Path("link.lock"), 0);
    EXPECT_FALSE(throughLink.Held());
    EXPECT_FALSE(QFile::exists(Path("target"))) << "the lock file is never made through a link";

    const ExclusiveFileLock missingFolder(Path("missing/settings.lock"), 0);
    EXPECT_FALSE(missingFolder.Held());
}

} // namespace
} // namespace tessel::platform
