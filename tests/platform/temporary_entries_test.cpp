#include "platform/file_name_codec.h"
#include "platform/temporary_entries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

bool Exists(int folder, const QByteArray &name)
{
    struct stat info;
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

TEST(TemporaryEntries, WhatAWriterHoldsStaysAndWhatNobodyHoldsGoesForGood)
{
    QTemporaryDir dir;
    FolderHandle folder;
    ASSERT_EQ(OpenFolderAsTyped(dir.path(), folder), 0);

    // Made by this program and still held: another run leaves them alone.
    QByteArray fileName, folderName;
    int file = -1;
    FolderHandle made;
    ASSERT_EQ(CreateTemporaryFile(folder.fd(), fileName, file), 0);
    ASSERT_EQ(CreateTemporaryFolder(folder.fd(), folderName, made), 0);
    EXPECT_TRUE(IsTemporaryName(DecodeFileName(fileName)));
    EXPECT_TRUE(IsTemporaryName(DecodeFileName(folderName)));
    EXPECT_EQ(RemoveIfLeftover(folder.fd(), DecodeFileName(fileName)), LeftoverOutcome::InUse);
    EXPECT_EQ(RemoveIfLeftover(folder.fd(), DecodeFileName(folderName)), LeftoverOutcome::InUse);
    EXPECT_TRUE(Exists(folder.fd(), fileName));
    EXPECT_TRUE(Exists(folder.fd(), folderName));

    // Left behind by a program that ended: removed, a folder with what it holds.
    ::close(file);
    ASSERT_EQ(::mkdirat(made.fd(), "inside", 0500), 0);
    made = FolderHandle();
    EXPECT_EQ(RemoveIfLeftover(folder.fd(), DecodeFileName(fileName)), LeftoverOutcome::Removed);
    EXPECT_EQ(RemoveIfLeftover(folder.fd(), DecodeFileName(folderName)), LeftoverOutcome::Removed);
    EXPECT_FALSE(Exists(folder.fd(), fileName));
    EXPECT_FALSE(Exists(folder.fd(), folderName));

    // A link cannot be locked: just made, it may be another program's, between two of its calls.
    const QByteArray link = QByteArray(kTemporaryCopyPrefix) + "link";
    ASSERT_EQ(::symlinkat("target", folder.fd(), link.constData()), 0);
    EXPECT_EQ(RemoveIfLeftover(folder.fd(), DecodeFileName(link)), LeftoverOutcome::InUse);
    EXPECT_TRUE(Exists(folder.fd(), link));
}

} // namespace
} // namespace tessel::platform
