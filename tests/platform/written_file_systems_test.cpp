/*
 * Tests that WrittenFileSystems keeps open one noted folder per file system, flushes each one when
 * asked, reports failures with their folder and error, and closes every descriptor it held. A
 * tmpfs mounted under a temporary folder gives a second file system. The injected flushFileSystem
 * fault records the flush order and fails the mounted one, and a final real flush with no faults
 * follows. Open descriptors are counted through /proc/self/fd.
 */
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "platform/folder_handle.h"
#include "platform/written_file_systems.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

// Counts this process's open descriptors. Only differences between calls are compared, so the
// listing's own descriptor cancels out.
int OpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Notes a folder as the engine does: held open (a folder that cannot be opened was not written to).
void Note(WrittenFileSystems &written, const QString &folder)
{
    // A folder that cannot be opened, such as /missing, is never noted.
    FolderHandle held;
    if (OpenFolderAsTyped(folder, held) == 0)
        written.Note(held.fd(), folder);
}

TEST(WrittenFileSystems, HoldsOneFolderPerFileSystemUntilFlushed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    QTemporaryDir dir;
    const QString mounted = dir.path() + QStringLiteral("/mounted");
    // "ignored" is created before mounting, so the tmpfs hides it.
    ASSERT_TRUE(QDir().mkpath(mounted + QStringLiteral("/ignored")));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/plain/sub")));
    if (::mount("tmpfs", EncodeFileName(mounted).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{EncodeFileName(mounted)};
    ASSERT_TRUE(QDir().mkpath(mounted + QStringLiteral("/inside")));

    const int before = OpenDescriptors();
    std::vector<QString> flushed;
    FileFaults faults;
    // Records each folder in flush order; the mounted one fails with EIO.
    faults.flushFileSystem = [&](const QString &folder) {
        flushed.push_back(folder);
        return folder == mounted ? EIO : 0;
    };
    SetFileFaultsForTesting(faults);
    {
        WrittenFileSystems written;
        // Six notes give two kept folders: /plain/sub and the repeated /plain share /plain's file
        // system, /mounted/inside shares /mounted's, and /missing cannot be opened. The first
        // folder noted for each file system is kept.
        for (const char *folder :
             {"/plain", "/plain/sub", "/mounted", "/mounted/inside", "/plain", "/missing"})
            Note(written, dir.path() + QString::fromUtf8(folder));
        EXPECT_EQ(written.folders(), (std::vector<QString>{dir.path() + QStringLiteral("/plain"), mounted}));
        EXPECT_EQ(OpenDescriptors(), before + 2);

        // Flushes in the order noted, keeps going after the EIO, and closes both held descriptors.
        const auto failures = written.FlushAndClose();
        EXPECT_EQ(flushed, (std::vector<QString>{dir.path() + QStringLiteral("/plain"), mounted}));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].folder, mounted);
        EXPECT_EQ(failures[0].error, EIO);
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_TRUE(written.folders().empty());

        // Noted again after a flush: a later run starts from nothing.
        Note(written, mounted + QStringLiteral("/inside"));
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before); // the destructor closes what was never flushed
    // Clears the injected faults so that the last check runs a real flush.
    SetFileFaultsForTesting({});

    WrittenFileSystems real;
    Note(real, mounted);
    EXPECT_TRUE(real.FlushAndClose().empty()); // a real syncfs on a healthy file system
}

} // namespace
} // namespace tessel::platform
