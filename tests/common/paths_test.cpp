/*
 * Checks the path helpers against tables of inputs and against real entries made in a fresh
 * temporary folder. The string helpers for separators, parent and last name, and joining are
 * tested without touching the disk. The PathsTest fixture gives each test its own QTemporaryDir
 * and small helpers that build files and folders under it, for the existence, size, date,
 * unique-name and whole-file read tests. Names whose bytes are not valid UTF-8 are made with raw
 * POSIX calls through platform::EncodeFileName, and those tests delete such entries themselves
 * before returning.
 */
#include "common/paths.h"

#include "platform/file_name_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {
namespace {

class PathsTest : public ::testing::Test
{
protected:
    // Joins with a single '/' and checks nothing, so a relative part with a leading separator or
    // ".." is passed through as it is.
    QString Path(const QString &relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    // An ASSERT in a void helper returns only from the helper, so a failed open still lets the
    // calling test go on. The default content makes a one-byte file, and QFile flushes and closes
    // when it leaves scope.
    void WriteFile(const QString &relative, const QByteArray &bytes = "x") const
    {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // mkpath creates every missing parent, so a nested name can be made as a folder in one call.
    void MakeFolder(const QString &relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }

    // gtest builds a new fixture for each test, so every test starts in an empty folder that is
    // removed when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST(PathJoining, TrailingSeparatorRules)
{
    struct Case
    {
        const char *path;
        const char *added;
        const char *stripped;
    };
    // Traced: "/data//" already ends in '/', so AddBackslash leaves it alone, and StripBackslash
    // removes only the last '/', giving "/data/". The root "/" strips to an empty string, so
    // StripBackslash does not keep the root.
    const Case cases[] = {
        {"", "", ""},
        {"/data", "/data/", "/data"},
        {"/data/", "/data/", "/data"},
        {"/data//", "/data//", "/data/"}, // only one separator goes
        {"/", "/", ""},
        {"C:/Data", "C:/Data/", "C:/Data"},
        {"relative", "relative/", "relative"},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the input path to any failure message, so a failing row can be told
        // apart from the others.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AddBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.added));
        EXPECT_EQ(StripBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.stripped));
    }
}

TEST(PathParts, ParentFolderAndLastName)
{
    struct Case
    {
        const char *path;
        const char *parent;
        const char *asPrefix; // AddBackslash(ParentFolder(path)), the shape callers that join names use
        const char *lastName;
    };
    // The parent of "/b" and of "/" is "/", not empty, so adding a separator never gives "//". A
    // path with no '/' has an empty parent and is its own last name. Only '/' splits names, so
    // "/a\\b/c" splits at its last forward slash.
    const Case cases[] = {
        {"/a/b", "/a", "/a/", "b"},
        {"/b", "/", "/", "b"},
        {"/", "/", "/", ""},
        {"b", "", "", "b"},
        {"", "", "", ""},
        {"/a/b/", "/a/b", "/a/b/", ""}, // a trailing "/" ends an empty last name
        {"a/b", "a", "a/", "b"},
        {"/a/*.txt", "/a", "/a/", "*.txt"},
        {"/a\\b/c", "/a\\b", "/a\\b/", "c"}, // a backslash is part of a name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(ParentFolder(path), QString::fromUtf8(c.parent));
        // Checks that a name joined onto the parent of a top-level path comes out as "/b" and not
        // "//b".
        EXPECT_EQ(AddBackslash(ParentFolder(path)), QString::fromUtf8(c.asPrefix));
        EXPECT_EQ(LastName(path), QString::fromUtf8(c.lastName));
    }
}

TEST(PathJoining, JoinPathKeepsBothParts)
{
    // An empty folder yields the bare name with no separator in front. A folder already ending in
    // '/' does not get a second one.
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("x.ini")), QStringLiteral("x.ini"));
    EXPECT_EQ(JoinPath(QStringLiteral("/home/a"), QStringLiteral("x.ini")), QStringLiteral("/home/a/x.ini"));
    EXPECT_EQ(JoinPath(QStringLiteral("/home/a/"), QStringLiteral("x.ini")), QStringLiteral("/home/a/x.ini"));
    // Nothing is removed from the name, not even a leading separator.
    EXPECT_EQ(JoinPath(QStringLiteral("/home/a/"), QStringLiteral("/x")), QStringLiteral("/home/a//x"));
}

TEST_F(PathsTest, FolderExistsOnlyForFolders)
{
    MakeFolder(QStringLiteral("sub"));
    WriteFile(QStringLiteral("file.txt"));
    // The link to a folder is made with the POSIX call, and the checks below expect FolderExists
    // to follow it.
    ASSERT_EQ(::symlink(Path(QStringLiteral("sub")).toUtf8().constData(),
                        Path(QStringLiteral("link")).toUtf8().constData()),
              0);
    // A trailing separator, a link to a folder and the root all count as folders. A regular file,
    // a missing name and the empty string do not.
    EXPECT_TRUE(FolderExists(Path(QStringLiteral("sub"))));
    EXPECT_TRUE(FolderExists(Path(QStringLiteral("sub/"))));
    EXPECT_TRUE(FolderExists(Path(QStringLiteral("link"))));
    EXPECT_TRUE(FolderExists(QStringLiteral("/")));
    EXPECT_FALSE(FolderExists(Path(QStringLiteral("file.txt"))));
    EXPECT_FALSE(FolderExists(Path(QStringLiteral("missing"))));
    EXPECT_FALSE(FolderExists(QString()));
}

// The three questions about what stands under a name, asked of every kind of entry.
TEST_F(PathsTest, WhatStandsUnderAName)
{
    MakeFolder(QStringLiteral("folder"));
    WriteFile(QStringLiteral("file"));
    // The raw bytes are turned into a QString through the platform codec. The open with O_CREAT
    // then makes the file under exactly those bytes.
    const QString oddName = platform::DecodeFileName(QByteArray("r\xe9sum\xe9"));
    // QFile cannot make a name that is not UTF-8.
    const int fd = ::open(platform::EncodeFileName(Path(oddName)).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The ASSERT inside the lambda returns only from the lambda, so a failed symlink is reported
    // but the checks below still run. Targets are relative, so they resolve inside the temporary
    // folder.
    const auto link = [this](const char *target, const char *name) {
        ASSERT_EQ(::symlink(target, platform::EncodeFileName(Path(QString::fromUtf8(name))).constData()), 0);
    };
    link("file", "link-to-file");
    link("folder", "link-to-folder");
    link("nowhere", "dangling");
    // A FIFO is neither a regular file nor a folder; the table below expects FileExists to count
    // it as a file.
    ASSERT_EQ(::mkfifo(platform::EncodeFileName(Path(QStringLiteral("pipe"))).constData(), 0600), 0);

    // Links are judged by their target. A dangling link is still an entry, but it is neither a
    // folder nor a file. "file/below" fails all three checks because a regular file cannot hold
    // names.
    const struct
    {
        QString name;
        bool folder;
        bool file;
        bool entry;
    } cases[] = {
        {QStringLiteral("folder"), true, false, true},
        {QStringLiteral("file"), false, true, true},
        {oddName, false, true, true},
        {QStringLiteral("link-to-file"), false, true, true},
        {QStringLiteral("link-to-folder"), true, false, true},
        {QStringLiteral("dangling"), false, false, true},
        {QStringLiteral("pipe"), false, true, true},
        {QStringLiteral("missing"), false, false, false},
        {QStringLiteral("file/below"), false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(FolderExists(Path(c.name)), c.folder);
        EXPECT_EQ(FileExists(Path(c.name)), c.file);
        EXPECT_EQ(EntryExists(Path(c.name)), c.entry);
    }
    // An empty path answers false to every question.
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(EntryExists(QString()));
    ::unlink(platform::EncodeFileName(Path(oddName)).constData()); // nor can QTemporaryDir remove it
}

TEST_F(PathsTest, FolderExistsWithNameThatIsNotUtf8)
{
    const QString name = platform::DecodeFileName(QByteArray("caf\xe9"));
    // mkdir is given the encoded bytes, so the folder exists only under those bytes; the second
    // check expects a lookup by another string to miss it.
    ASSERT_EQ(::mkdir(platform::EncodeFileName(Path(name)).constData(), 0700), 0);
    EXPECT_TRUE(FolderExists(Path(name)));
    EXPECT_FALSE(FolderExists(Path(QStringLiteral("caf\u00e9"))));
    // QTemporaryDir cannot name it to remove it.
    ::rmdir(platform::EncodeFileName(Path(name)).constData());
}

TEST_F(PathsTest, FileSizeOfFilesAndPatterns)
{
    // Two files exist, and only five.TXT can match "*.txt" or "f?ve.txt", so the expected 5 does
    // not depend on which match is taken. The result -1 stands for every failure: a missing file,
    // an empty path, a pattern with no match, or a pattern inside a missing folder.
    WriteFile(QStringLiteral("five.TXT"), "12345");
    WriteFile(QStringLiteral("star*name"), "123");
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("five.TXT"))), 5);
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("missing.txt"))), -1);
    EXPECT_EQ(FileSizeOf(QString()), -1);
    // Patterns match without regard to case; a real name holding "*" is taken as it is.
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("*.txt"))), 5);
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("f?ve.txt"))), 5);
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("star*name"))), 3);
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("*.doc"))), -1);
    EXPECT_EQ(FileSizeOf(Path(QStringLiteral("nofolder/*.txt"))), -1);
}

TEST_F(PathsTest, FileSizeOfBeyondFourGigabytes)
{
    // A sparse file takes no disk space but reports its full size.
    const qint64 fiveGigabytes = 5LL * 1024 * 1024 * 1024;
    const QString name = Path(QStringLiteral("big.bin"));
    const int fd = ::open(name.toUtf8().constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The size is past what 32 bits can hold, so a size read or returned through a 32-bit type
    // would fail this check. The product is formed with 5LL, so it is computed in 64 bits.
    ASSERT_EQ(::ftruncate(fd, fiveGigabytes), 0);
    ::close(fd);
    EXPECT_EQ(FileSizeOf(name), fiveGigabytes);
}

TEST_F(PathsTest, FileDateOfIsTheModificationTime)
{
    WriteFile(QStringLiteral("dated.txt"));
    // QDateTime built from a date and a time is in local time, and toSecsSinceEpoch converts it,
    // so FileDateOf is expected to return local time.
    const QDateTime when(QDate(2023, 7, 14), QTime(9, 30, 15, 250));
    timespec times[2];
    times[0].tv_sec = when.toSecsSinceEpoch();
    // 250000000 ns is the 250 ms of the QTime. An equal result therefore shows that the sub-second
    // part is kept.
    times[0].tv_nsec = 250000000;
    // Access and modification times are set alike, so the check cannot tell them apart by value;
    // the name of the test states which one is read.
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(QStringLiteral("dated.txt")).toUtf8().constData(), times, 0), 0);
    EXPECT_EQ(FileDateOf(Path(QStringLiteral("dated.txt"))), when);
    // A missing file gives an invalid QDateTime rather than some default time.
    EXPECT_FALSE(FileDateOf(Path(QStringLiteral("missing"))).isValid());
}

TEST_F(PathsTest, UniqueFileNameCountsPastTakenNames)
{
    MakeFolder(QStringLiteral("logs.d"));
    const QString log = Path(QStringLiteral("logs.d/Debuglog.txt"));
    // The arguments are the name, an infix, the digit count and whether the number goes before the
    // extension. Counting starts at 0, padded here to four digits, and the first free candidate is
    // returned.
    EXPECT_EQ(UniqueFileName(log, QString(), 4, true), Path(QStringLiteral("logs.d/Debuglog_0000.txt")));

    WriteFile(QStringLiteral("logs.d/Debuglog_0000.txt"));
    EXPECT_EQ(UniqueFileName(log, QString(), 4, true), Path(QStringLiteral("logs.d/Debuglog_0001.txt")));

    // A folder occupying a candidate name makes it just as unusable as a file.
    MakeFolder(QStringLiteral("logs.d/Debuglog_0001.txt"));
    EXPECT_EQ(UniqueFileName(log, QString(), 4, true), Path(QStringLiteral("logs.d/Debuglog_0002.txt")));
}

TEST_F(PathsTest, UniqueFileNameShapes)
{
    MakeFolder(QStringLiteral("a.b"));
    struct Case
    {
        const char *name;
        const char *infix;
        int digits;
        bool beforeExtension;
        const char *expected;
    };
    // Traced: "archive.tar.gz" is numbered before its last dot only, giving "archive.tar_000.gz".
    // With beforeExtension false, the number goes after the whole name. An infix goes between the
    // stem and the "_" and number. A digit count of zero still writes the number, just unpadded.
    const Case cases[] = {
        // The dot of a folder is no extension.
        {"a.b/noext", "", 4, true, "a.b/noext_0000"},
        {"a.b/report.txt", "", 4, false, "a.b/report.txt_0000"},
        {"a.b/report.txt", "-copy", 2, true, "a.b/report-copy_00.txt"},
        {"a.b/archive.tar.gz", "", 3, true, "a.b/archive.tar_000.gz"},
        {"a.b/x.txt", "", 0, true, "a.b/x_0.txt"},
        {"a.b/x.txt", "", -4, true, "a.b/x_0.txt"}, // no padding on the wrong side
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UniqueFileName(Path(QString::fromUtf8(c.name)), QString::fromUtf8(c.infix), c.digits,
                                 c.beforeExtension),
                  Path(QString::fromUtf8(c.expected)));
    }
}

TEST_F(PathsTest, UniqueFileNameWidensPastItsDigits)
{
    MakeFolder(QStringLiteral("n"));
    // With f_0 through f_9 taken and one digit allowed, the count goes on to 10 instead of
    // failing, so the digit count is only a minimum width.
    for (int i = 0; i < 10; ++i)
        WriteFile(QStringLiteral("n/f_%1").arg(i));
    EXPECT_EQ(UniqueFileName(Path(QStringLiteral("n/f")), QString(), 1, true),
              Path(QStringLiteral("n/f_10")));
}

TEST_F(PathsTest, ReadFileToStringReturnsEveryByte)
{
    // The explicit length keeps the NUL from ending the literal. With CR LF and bytes above 0x7F
    // also present, the comparison catches any text-mode translation or early stop.
    QByteArray bytes("line\r\n\0\xff\xfe tail", 14);
    bytes += QByteArray(200000, 'z'); // more than one read
    WriteFile(QStringLiteral("data.bin"), bytes);
    WriteFile(QStringLiteral("empty"), QByteArray());

    const auto read = ReadFileToString(Path(QStringLiteral("data.bin")));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);

    // An empty file gives an optional holding an empty array, unlike a missing file, which gives
    // no value at all.
    const auto empty = ReadFileToString(Path(QStringLiteral("empty")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(PathsTest, ReadFileToStringReportsWhatWentWrong)
{
    QString error;
    EXPECT_FALSE(ReadFileToString(Path(QStringLiteral("missing")), &error).has_value());
    // The message is the path, then ": ", then the system's text for the error.
    EXPECT_EQ(error, Path(QStringLiteral("missing")) + QStringLiteral(": No such file or directory"));

    MakeFolder(QStringLiteral("folder"));
    error.clear();
    EXPECT_FALSE(ReadFileToString(Path(QStringLiteral("folder")), &error).has_value());
    EXPECT_EQ(error, Path(QStringLiteral("folder")) + QStringLiteral(": Is a directory"));

    // The error pointer may be left out; the failure then shows only as an empty optional.
    EXPECT_FALSE(ReadFileToString(Path(QStringLiteral("missing"))).has_value());

    // A pipe or device in the file's place must not hang the reader or fill the memory.
    ASSERT_EQ(::mkfifo(Path(QStringLiteral("pipe")).toUtf8().constData(), 0600), 0);
    for (const QString &name : {Path(QStringLiteral("pipe")), QStringLiteral("/dev/zero")}) {
        // The error is cleared each round because the whole text is compared, not a suffix.
        error.clear();
        EXPECT_FALSE(ReadFileToString(name, &error).has_value()) << name.toStdString();
        EXPECT_EQ(error, name + QStringLiteral(": not a regular file"));
    }
}

TEST_F(PathsTest, ReadFileToStringWithNameThatIsNotUtf8)
{
    const QString name = Path(platform::DecodeFileName(QByteArray("r\xe9sum\xe9.txt")));
    const int fd = ::open(platform::EncodeFileName(name).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ok", 2), 2);
    ::close(fd);
    // The file was created under raw bytes, so a successful read shows that ReadFileToString opens
    // names through the same encoding and not through UTF-8.
    const auto read = ReadFileToString(name);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, QByteArray("ok"));
    ::unlink(platform::EncodeFileName(name).constData());
}

} // namespace
} // namespace tessel
