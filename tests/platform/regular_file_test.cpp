/*
 * Checks OpenRegularFile, which opens a name for reading or appending only when it is a regular
 * file and, on request, one owned by the current user, and reports a descriptor, a failure kind,
 * an errno and the file's status. It also checks helpers used on that descriptor: WriteAll and
 * WriteInOneCall for writing, StillUnderName for whether the name still leads to the open file,
 * LockWithin for shared or exclusive locks with a timeout, and CloseFile. Each test makes its
 * entries in a fresh temporary folder.
 */
#include "platform/file_name_codec.h"
#include "platform/file_status.h"
#include "platform/file_writing.h"
#include "platform/lock_file.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

using Failure = RegularFileOpening::Failure;

class RegularFile : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return dir_.path() + QLatin1Char('/') + QString::fromUtf8(name); }
    QByteArray Bytes(const char *name) const { return EncodeFileName(Path(name)); }

    QTemporaryDir dir_;
};

TEST_F(RegularFile, OnlyARegularFileOfTheRightOwnerIsKeptOpen)
{
    ASSERT_TRUE(QFile(Path("file")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(Path("others")).open(QIODevice::WriteOnly));
    // Gives "others" to id 65534 so the owner check has a file that is not the test's own.
    ASSERT_EQ(::chown(Bytes("others").constData(), 65534, 65534), 0);
    ASSERT_EQ(::mkdir(Bytes("folder").constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(Bytes("pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink("file", Bytes("link").constData()), 0);

    struct Case
    {
        const char *name;
        RegularFileAccess access;
        RequiredOwner owner;
        Failure failure;
        int error;
    };
    const auto Read = RegularFileAccess::Read;
    const auto Append = RegularFileAccess::Append;
    const auto Anyone = RequiredOwner::Anyone;
    const auto Own = RequiredOwner::CurrentUser;
    // Another owner's file opens for Anyone but gives NotOwnFile for CurrentUser; a folder read
    // gives NotRegularFile while appending to it fails with EISDIR; a pipe read gives
    // NotRegularFile while appending to it fails with ENXIO.
    const Case cases[] = {
        {"file", Read, Own, Failure::None, 0},
        {"file", Append, Own, Failure::None, 0},
        {"others", Append, Anyone, Failure::None, 0},
        {"others", Append, Own, Failure::NotOwnFile, 0},
        {"missing", Read, Anyone, Failure::System, ENOENT},
        // A link is never followed, even to a file that would do.
        {"link", Read, Anyone, Failure::System, ELOOP},
        {"link", Append, Anyone, Failure::System, ELOOP},
        {"folder", Read, Anyone, Failure::NotRegularFile, 0},
        {"folder", Append, Anyone, Failure::System, EISDIR},
        // Neither waits for the other end of a pipe.
        {"pipe", Read, Anyone, Failure::NotRegularFile, 0},
        {"pipe", Append, Anyone, Failure::System, ENXIO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.access == Read ? " for reading" : " for appending"));
        const RegularFileOpening opening = OpenRegularFile(Path(c.name), c.access, c.owner);
        EXPECT_EQ(opening.failure, c.failure);
        EXPECT_EQ(opening.error, c.error);
        // A descriptor comes back exactly when there is no failure.
        EXPECT_EQ(opening.fd >= 0, c.failure == Failure::None);
        if (opening.fd >= 0) {
            EXPECT_EQ(CloseFile(opening.fd), 0);
        }
    }
}

TEST_F(RegularFile, AppendingMakesAMissingFileAndWritesAtTheEnd)
{
    // A known umask of 022 makes the expected 0644 predictable; the previous mask is put back
    // right after the open.
    const mode_t previous = ::umask(022);
    const RegularFileOpening first = OpenRegularFile(Path("log"), RegularFileAccess::Append);
    ::umask(previous);
    ASSERT_EQ(first.failure, Failure::None);
    EXPECT_EQ(first.status.mode & 0777, 0644u) << "made as any file the user makes";
    const RegularFileOpening second = OpenRegularFile(Path("log"), RegularFileAccess::Append);
    ASSERT_EQ(second.failure, Failure::None);
    // Both descriptors append, so each write lands at the current end: after "one" at offset 4 and
    // "two" at 4, the third write goes to offset 8 rather than to first's own offset.
    EXPECT_EQ(WriteAll(first.fd, "one\n", 4), 0);
    qsizetype written = 0;
    // WriteInOneCall reports through written how many bytes the single call wrote.
    EXPECT_EQ(WriteInOneCall(second.fd, "two\n", written), 0);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(WriteAll(first.fd, "three\n", 6), 0);
    EXPECT_EQ(CloseFile(first.fd), 0);
    EXPECT_EQ(CloseFile(second.fd), 0);
    QFile file(Path("log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "one\ntwo\nthree\n");
}

TEST_F(RegularFile, AFullDiskIsTold)
{
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "line\n", 5), ENOSPC);
    qsizetype written = -1;
    // On failure written is set to 0, overwriting the preset -1, and the descriptor still closes
    // cleanly.
    EXPECT_EQ(WriteInOneCall(fd, "line\n", written), ENOSPC);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(CloseFile(fd), 0);
}

TEST_F(RegularFile, StillUnderNameUntilAnotherFileTakesTheName)
{
    ASSERT_TRUE(QFile(Path("history")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(Path("replacement")).open(QIODevice::WriteOnly));
    const RegularFileOpening opening = OpenRegularFile(Path("history"), RegularFileAccess::Read);
    ASSERT_EQ(opening.failure, Failure::None);
    // The name still leads to the open file.
    EXPECT_TRUE(StillUnderName(opening.fd, Path("history")));
    // Moved away with a link to it in its place: the link is not the file.
    ASSERT_EQ(::rename(Bytes("history").constData(), Bytes("held").constData()), 0);
    ASSERT_EQ(::symlink("held", Bytes("history").constData()), 0);
    // A symlink under the old name is not the file, yet the file is still found under the name it
    // was moved to.
    EXPECT_FALSE(StillUnderName(opening.fd, Path("history")));
    EXPECT_TRUE(StillUnderName(opening.fd, Path("held")));
    ASSERT_EQ(::rename(Bytes("replacement").constData(), Bytes("held").constData()), 0);
    // Once another file is renamed over "held", and again after "held" is removed, the open file
    // is no longer under that name, and the descriptor still closes.
    EXPECT_FALSE(StillUnderName(opening.fd, Path("held")));
    ASSERT_EQ(::unlink(Bytes("held").constData()), 0);
    EXPECT_FALSE(StillUnderName(opening.fd, Path("held")));
    EXPECT_EQ(CloseFile(opening.fd), 0);
}

TEST_F(RegularFile, SharedLocksAreHeldTogetherAndAnExclusiveOneWaitsForThem)
{
    ASSERT_TRUE(QFile(Path("history")).open(QIODevice::WriteOnly));
    const auto Open = [this] { return OpenRegularFile(Path("history"), RegularFileAccess::Read).fd; };
    const int first = Open();
    const int second = Open();
    const int third = Open();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(third, 0);
    // Two shared locks coexist, and an exclusive one on a third descriptor gives EWOULDBLOCK after
    // waiting 50 ms.
    EXPECT_EQ(LockWithin(first, LockKind::Shared, 0), 0);
    EXPECT_EQ(LockWithin(second, LockKind::Shared, 0), 0);
    EXPECT_EQ(LockWithin(third, LockKind::Exclusive, 50), EWOULDBLOCK);
    // Closing a descriptor drops its lock, so the exclusive lock is then had at once.
    CloseFile(first);
    CloseFile(second);
    EXPECT_EQ(LockWithin(third, LockKind::Exclusive, 0), 0);
    const int fourth = Open();
    // While the exclusive lock is held, a shared lock on a fourth descriptor is refused.
    EXPECT_EQ(LockWithin(fourth, LockKind::Shared, 50), EWOULDBLOCK);
    CloseFile(third);
    CloseFile(fourth);
}

} // namespace
} // namespace tessel::platform
