/*
 * Checks reading a file by name in two ways. ReadRegularFile reads a whole regular file into a
 * byte array and fills a WholeFileRead with whether something was opened, the failure kind, the
 * errno and the file's status. ReadFileStart reads at most a given count of leading bytes and
 * returns an errno, 0 on success. Each test builds its entries in a fresh temporary folder through
 * the fixture's Path and Write, then checks the results and that the output array never keeps what
 * it held before the call.
 */
#include "platform/file_name_codec.h"
#include "platform/file_reading.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

using Failure = WholeFileRead::Failure;

// Each test gets its own QTemporaryDir, removed with everything in it when the fixture is
// destroyed.
class FileReading : public ::testing::Test
{
protected:
    // Joins the temporary folder and a UTF-8 name with a slash, so a name such as "file/below"
    // gives a nested path.
    QString Path(const char *name) const { return dir_.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    void Write(const char *name, const QByteArray &content) const
    {
        // Writes through raw open on the encoded name, so making the file does not depend on the
        // code under test; O_TRUNC lets a later Write of the same name replace the content.
        const int fd = ::open(EncodeFileName(Path(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
    }

    QTemporaryDir dir_;
};

TEST_F(FileReading, EveryByteOfARegularFileThroughALink)
{
    QByteArray content(200000, '\0'); // past one read's buffer, with bytes of every value
    // The pattern repeats every 251 bytes, so a chunk landing at a wrong offset would not compare
    // equal.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    Write("data.bin", content);
    // The link target is relative and resolves beside the link, so reading "link" has to follow it
    // to data.bin; the returned status then describes data.bin, hence the S_ISREG check.
    ASSERT_EQ(::symlink("data.bin", EncodeFileName(Path("link")).constData()), 0);

    // Preset content shows that the output is replaced rather than appended to.
    QByteArray bytes = "left over";
    const WholeFileRead read = ReadRegularFile(Path("link"), bytes);
    EXPECT_EQ(read.failure, Failure::None);
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(S_ISREG(read.status.st_mode));
    EXPECT_EQ(bytes, content);
}

TEST_F(FileReading, WhatIsNotAReadableRegularFileFailsAtOnce)
{
    ASSERT_EQ(::mkdir(EncodeFileName(Path("folder")).constData(), 0755), 0);
    ASSERT_EQ(::mkfifo(EncodeFileName(Path("pipe")).constData(), 0644), 0); // no writer: a plain open waits
    Write("big", QByteArray(101, 'x'));
    Write("file", "x");
    struct Case
    {
        const char *name;
        Failure failure;
        int error;
        bool opened;
    };
    // Rows give name, expected failure, errno and whether something was opened: a missing name and
    // a path under a plain file fail before opening, a folder counts as opened yet reports EISDIR,
    // a pipe is opened and reported as not regular without waiting, and the 101-byte file exceeds
    // the limit of 100 passed below.
    const Case cases[] = {
        {"missing", Failure::System, ENOENT, false}, {"file/below", Failure::System, ENOTDIR, false},
        {"folder", Failure::System, EISDIR, true},   {"pipe", Failure::NotRegularFile, 0, true},
        {"big", Failure::TooLarge, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = "left over";
        const WholeFileRead read = ReadRegularFile(Path(c.name), bytes, 100);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.opened, c.opened);
        // On every failure the output array is left empty.
        EXPECT_TRUE(bytes.isEmpty());
    }
    QByteArray bytes;
    // The limit is inclusive: a 101-byte file with a limit of 101 is read whole.
    EXPECT_EQ(ReadRegularFile(Path("big"), bytes, 101).failure, Failure::None);
    EXPECT_EQ(bytes.size(), 101);
}

// Telling a program from a document reads only its first bytes, and a pipe put in the file's place gives
// nothing instead of waiting for a writer.
TEST_F(FileReading, TheStartOfAFile)
{
    ASSERT_EQ(::mkfifo(EncodeFileName(Path("pipe")).constData(), 0644), 0);
    Write("script", "#!/bin/sh\necho\n");
    Write("short", "#");
    Write("empty", "");
    const struct
    {
        const char *name;
        int error;
        QByteArray bytes;
    } cases[] = {
        {"script", 0, "#!/b"}, {"short", 0, "#"}, {"empty", 0, ""}, {"pipe", 0, ""}, {"missing", ENOENT, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = "left over";
        EXPECT_EQ(ReadFileStart(Path(c.name), 4, bytes), c.error);
        EXPECT_EQ(bytes, c.bytes);
    }
}

} // namespace
} // namespace tessel::platform
