/*
 * Checks RenameLetterCaseAt, which renames an entry in an open folder from one spelling to another
 * and never replaces a separate entry already under the new spelling. The folder is opened once
 * with OpenFolderAsTyped and its descriptor is passed to every call, with names relative to it.
 */
#include "platform/directory_listing.h"
#include "platform/file_operations.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace tessel::platform {
namespace {

QByteArray Content(const QString &path)
{
    QFile file(path);
    // "<missing>" marks a path that cannot be opened for reading.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Names(const QString &folder)
{
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(ListDirectory(folder, ListDetail::KindOnly, entries), 0);
    QStringList names;
    for (const DirectoryEntry &entry : entries)
        names.append(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

void Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The write result is not checked; the test reads the content back instead.
    file.write(content);
}

TEST(RenameLetterCaseAt, RenamesButNeverReplacesAnotherEntry)
{
    QTemporaryDir dir;
    FolderHandle folder;
    ASSERT_EQ(OpenFolderAsTyped(dir.path(), folder), 0);
    const QString from = dir.filePath(QStringLiteral("Report.doc"));
    const QString to = dir.filePath(QStringLiteral("report.doc"));
    Write(from, "old spelling");
    // After the rename only the new spelling is listed, and it holds the old content.
    EXPECT_EQ(RenameLetterCaseAt(folder.fd(), QStringLiteral("Report.doc"), QStringLiteral("report.doc")), 0);
    EXPECT_EQ(Names(dir.path()), QStringList{QStringLiteral("report.doc")});
    EXPECT_EQ(Content(to), QByteArray("old spelling"));

    // Where the names are two files, the other one stays as it is and so does the entry to be renamed.
    Write(from, "another file");
    // Here both spellings are separate files, so the call gives EEXIST and leaves both names and
    // contents unchanged.
    EXPECT_EQ(RenameLetterCaseAt(folder.fd(), QStringLiteral("Report.doc"), QStringLiteral("report.doc")),
              EEXIST);
    EXPECT_EQ(Names(dir.path()), (QStringList{QStringLiteral("Report.doc"), QStringLiteral("report.doc")}));
    EXPECT_EQ(Content(from), QByteArray("another file"));
    EXPECT_EQ(Content(to), QByteArray("old spelling"));

    // A source that does not exist gives ENOENT.
    EXPECT_EQ(RenameLetterCaseAt(folder.fd(), QStringLiteral("Gone"), QStringLiteral("gone")), ENOENT);
}

} // namespace
} // namespace tessel::platform
