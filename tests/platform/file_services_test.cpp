/*
 * Checks a group of small file services: wildcard matching of names, packing a time into a 32-bit
 * FAT-style date and time, listing a folder's entries by kind without following links, making a
 * folder path with its parents, copying a file over another with cancel and refusal, and giving a
 * file another hard link in place of an existing name. Free helpers write files through raw system
 * calls and list a folder's names sorted, so the checks depend only on the call under test.
 */
#include "platform/directory_listing.h"
#include "platform/file_copy.h"
#include "platform/file_name_codec.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"
#include "platform/wildcard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

// Turns a QString path into the encoded bytes that the system calls take.
QByteArray Bytes(const QString &path)
{
    return EncodeFileName(path);
}

void WriteFile(const QString &path, const QByteArray &content)
{
    const int fd = ::open(Bytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

// Names are sorted because the tests do not rely on the order ListDirectory gives; EXPECT is used
// since gtest's ASSERT cannot stand in a function that returns a value.
QStringList Names(const QString &folder)
{
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(ListDirectory(folder, ListDetail::KindOnly, entries), 0);
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry.name);
    names.sort();
    return names;
}

TEST(Wildcard, MatchesAsUsersWriteThem)
{
    // "*.*" also matches names without a dot and names starting with one; case is ignored for
    // letters such as É and é but ß is not taken as SS; "?" stands for exactly one character; an
    // empty pattern matches nothing while "*" matches an empty name; and the whole name must
    // match, so "*.txt" fails on "report.txt.bak".
    struct Case
    {
        const char *name, *pattern;
        bool matches;
    } cases[] = {
        {"report.txt", "*.*", true},
        {"README", "*.*", true},
        {".hidden", "*.*", true},
        {"report.txt", "*.TXT", true},
        {"report.txt.bak", "*.txt", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"Straße.doc", "STRASSE.doc", false},
        {"Été.doc", "été.*", true},
        {"aXbXc", "a*b*c", true},
        {"abc", "a*b*c*d", false},
        {"x", "", false},
        {"", "*", true},
        {"report.doc", "report.doc", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
    // "a?" counts as a pattern because it holds a wildcard character; "plain.doc" holds none.
    EXPECT_TRUE(HasWildcard(QStringLiteral("a?")));
    EXPECT_FALSE(HasWildcard(QStringLiteral("plain.doc")));
}

TEST(PackedLocalDateTime, PacksLikeFatAndKeepsTheOrderOfTimes)
{
    // Builds a local calendar time, lets mktime decide daylight saving through tm_isdst -1, and
    // packs the resulting time_t.
    const auto packed = [](int year, int month, int day, int hour, int minute, int second) {
        struct tm local = {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        return PackedLocalDateTime(timespec{::mktime(&local), 0});
    };
    // In the FAT layout the date fills the high 16 bits: year offset 0 from 1980, month 1 shifted
    // left by 5, day 1, giving 0x21; shifted up 16 bits that is 0x00210000, with the time bits all
    // zero.
    EXPECT_EQ(packed(1980, 1, 1, 0, 0, 0), quint32(0x00210000));
    // Seconds are kept in two-second units, so 9 and 8 both become 4.
    EXPECT_EQ(packed(2024, 3, 5, 14, 7, 9), packed(2024, 3, 5, 14, 7, 8)); // two-second steps
    EXPECT_LT(packed(2024, 3, 5, 14, 7, 7), packed(2024, 3, 5, 14, 7, 8));
    // The day bits lie above all time bits, so the next midnight packs higher than 23:59:59.
    EXPECT_LT(packed(2024, 3, 5, 23, 59, 59), packed(2024, 3, 6, 0, 0, 0));
    // From 2044 on the year reaches the top bit: still later than every earlier time.
    EXPECT_LT(packed(2043, 12, 31, 23, 59, 58), packed(2044, 1, 1, 0, 0, 0));
    EXPECT_LT(packed(2040, 6, 1, 12, 0, 0), packed(2045, 6, 1, 12, 0, 0));
    EXPECT_LT(packed(2100, 1, 1, 0, 0, 0), packed(2108, 1, 1, 0, 0, 0));
    // Times before 1980 pack to 0, which still sorts below 0x00210000.
    EXPECT_EQ(packed(1979, 12, 31, 23, 59, 59), 0u);
    EXPECT_LT(packed(1979, 12, 31, 23, 59, 59), packed(1980, 1, 1, 0, 0, 0));
}

TEST(ListDirectory, ReportsKindsWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    WriteFile(root + QStringLiteral("/file"), "12345");
    ASSERT_EQ(::mkdir(Bytes(root + QStringLiteral("/folder")).constData(), 0755), 0);
    ASSERT_EQ(::symlink("folder", Bytes(root + QStringLiteral("/link-to-folder")).constData()), 0);
    ASSERT_EQ(::mkfifo(Bytes(root + QStringLiteral("/pipe")).constData(), 0644), 0);
    // Both detail levels must give the same kinds: a symlink to a folder is Link rather than
    // Folder, and a fifo is Other.
    for (const ListDetail detail : {ListDetail::KindOnly, ListDetail::FullStatus}) {
        std::vector<DirectoryEntry> entries;
        ASSERT_EQ(ListDirectory(root, detail, entries), 0);
        std::map<QString, EntryKind> kinds;
        for (const auto &entry : entries)
            kinds[entry.name] = entry.status.kind;
        EXPECT_EQ(kinds, (std::map<QString, EntryKind>{{QStringLiteral("file"), EntryKind::File},
                                                       {QStringLiteral("folder"), EntryKind::Folder},
                                                       {QStringLiteral("link-to-folder"), EntryKind::Link},
                                                       {QStringLiteral("pipe"), EntryKind::Other}}));
    }
    std::vector<DirectoryEntry> entries;
    // A missing folder gives ENOENT and a plain file given as the folder gives ENOTDIR.
    EXPECT_EQ(ListDirectory(root + QStringLiteral("/missing"), ListDetail::KindOnly, entries), ENOENT);
    EXPECT_EQ(ListDirectory(root + QStringLiteral("/file"), ListDetail::KindOnly, entries), ENOTDIR);
}

TEST(MakeFolderPath, CreatesParentsAndReportsWhatStoppedIt)
{
    QTemporaryDir dir;
    // All of a, b and c are created; calling again on the existing path with a trailing slash
    // returns 0, and a plain file on the path stops it with ENOTDIR.
    EXPECT_EQ(MakeFolderPath(dir.path() + QStringLiteral("/a/b/c")), 0);
    EXPECT_TRUE(IsRealFolder(dir.path() + QStringLiteral("/a/b/c")));
    EXPECT_EQ(MakeFolderPath(dir.path() + QStringLiteral("/a/b/c/")), 0);
    WriteFile(dir.path() + QStringLiteral("/f"), "x");
    EXPECT_EQ(MakeFolderPath(dir.path() + QStringLiteral("/f/sub")), ENOTDIR);
}

TEST(CopyFileReplacing, CancelAndRefusalsLeaveTheDestinationAlone)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source"),
                  destination = dir.path() + QStringLiteral("/copy");
    WriteFile(source, QByteArray(1000, 's'));
    WriteFile(destination, "previous");
    // The callback receives two quint64 values; returning false cancels the copy.
    const auto cancel = [](quint64, quint64) { return false; };
    EXPECT_EQ(CopyFileReplacing(source, destination, cancel).status, CopyStatus::Cancelled);
    ASSERT_EQ(::mkfifo(Bytes(dir.path() + QStringLiteral("/pipe")).constData(), 0644), 0);
    // A pipe source fails without waiting for a writer, and {} passes no callback.
    EXPECT_EQ(CopyFileReplacing(dir.path() + QStringLiteral("/pipe"), destination, {}).status,
              CopyStatus::Failed);
    ASSERT_EQ(::symlink("source", Bytes(dir.path() + QStringLiteral("/link")).constData()), 0);
    // A symlink source fails with ELOOP even though it points at a readable file.
    EXPECT_EQ(CopyFileReplacing(dir.path() + QStringLiteral("/link"), destination, {}).error, ELOOP);
    const CopyResult missing = CopyFileReplacing(dir.path() + QStringLiteral("/none"), destination, {});
    EXPECT_EQ(missing.error, ENOENT);

    QFile copy(destination);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // After the cancel and all three refusals the destination still holds "previous" and the
    // folder holds only the entries the test made, so no partial copy is left behind.
    EXPECT_EQ(copy.readAll(), QByteArray("previous"));
    EXPECT_EQ(Names(dir.path()), (QStringList{QStringLiteral("copy"), QStringLiteral("link"),
                                              QStringLiteral("pipe"), QStringLiteral("source")}));
}

TEST(LinkReplacing, GivesTheFileAnotherNameInPlaceOfWhatWasThere)
{
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/copy"), other = dir.path() + QStringLiteral("/other");
    WriteFile(copy, "linked");
    WriteFile(other, "old");
    struct stat info;
    // The first pass replaces "other", the second makes "new", and the third repeats "other",
    // which is already the same file.
    for (const QString &name :
         {other, QString(dir.path() + QStringLiteral("/new")), other}) { // the last: no change
        ASSERT_EQ(LinkReplacing(copy, name), 0);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("linked"));
    }
    ASSERT_EQ(::stat(Bytes(copy).constData(), &info), 0);
    // Three links, copy, new and other, show that the first "other" was replaced and the last call
    // made no extra link.
    EXPECT_EQ(info.st_nlink, 3u);
    EXPECT_EQ(Names(dir.path()),
              (QStringList{QStringLiteral("copy"), QStringLiteral("new"), QStringLiteral("other")}));
    // A missing source and a missing target folder both give ENOENT.
    EXPECT_EQ(LinkReplacing(dir.path() + QStringLiteral("/missing"), other), ENOENT);
    EXPECT_EQ(LinkReplacing(copy, dir.path() + QStringLiteral("/no/such/folder")), ENOENT);
}

} // namespace
} // namespace tessel::platform
