/*
 * Runs whole backups and single file copies through EngineHarness and checks that copies keep
 * their metadata. This covers extended attributes, ACLs, owner, group, mode, hard links, sparse
 * holes and folder times. Each test builds its source with TreeBuilder and runs the engine into
 * "out" or into a mounted volume. It then compares the copies with their sources, using stat,
 * attribute listings and the data regions that SEEK_DATA and SEEK_HOLE report. Tests that need a
 * volume without extended attributes or owners mount one through PlainVolume and are skipped when
 * mounting fails.
 */
#include "platform/file_metadata.h"
#include "platform/file_name_codec.h"
#include "support/case_insensitive_volume.h"
#include "support/engine_harness.h"
#include "support/file_metadata_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessel::test {
namespace {

using platform::CopiesCarryOwners;

// Where a file holds data, and what: (offset, bytes) of every region between holes.
std::vector<std::pair<off_t, QByteArray>> DataRegions(const QByteArray &path)
{
    // The list is empty if the file cannot be opened. The failed expectation then marks the test.
    std::vector<std::pair<off_t, QByteArray>> regions;
    const int fd = ::open(path.constData(), O_RDONLY);
    EXPECT_GE(fd, 0) << path.constData();
    for (off_t position = 0; fd >= 0;) {
        // Each pass moves to the next data region, then to the hole that ends it. SEEK_DATA fails
        // once no data lies at or past the position, and that ends the loop.
        const off_t data = ::lseek(fd, position, SEEK_DATA);
        if (data < 0)
            break;
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        // The region's length is the hole offset minus the data offset, and those bytes are read
        // from that position.
        QByteArray bytes(qsizetype(hole - data), '\0');
        EXPECT_EQ(::pread(fd, bytes.data(), size_t(bytes.size()), data), ssize_t(bytes.size()));
        regions.emplace_back(data, bytes);
        position = hole;
    }
    if (fd >= 0)
        ::close(fd);
    return regions;
}

// A file of size bytes that holds data only in the given 1 MiB blocks.
void MakeSparse(const QByteArray &path, off_t size, std::initializer_list<off_t> dataMiB)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Extending with ftruncate leaves the whole file as a hole. Only the written blocks then hold
    // data.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (const off_t mib : dataMiB) {
        // Each block is filled with a letter chosen by its index modulo 26, so that blocks at
        // different places differ. For example, block 300 gives 300 % 26 = 14, which is 'O'.
        const QByteArray block(1 << 20, char('A' + mib % 26));
        ASSERT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), mib << 20), block.size());
    }
    ::close(fd);
}

class CarriedMetadata : public ::testing::Test
{
protected:
    // Paths go through EncodeFileName so that raw system calls see the same bytes the engine uses.
    QByteArray Bytes(const QString &relative) const { return platform::EncodeFileName(tree.path(relative)); }
    void Run(const QString &source, const QString &destination)
    {
        h.engine.process(tree.path(source), tree.path(destination), 0, true, 0, false, false);
    }

    TreeBuilder tree;
    EngineHarness h;
};

TEST_F(CarriedMetadata, ABackupKeepsWhatMakesEachFileThatFile)
{
    // Owner and group are changed only when copies can carry owners. Otherwise the copies are
    // expected to belong to the effective user.
    const bool root = CopiesCarryOwners();
    tree.file(QStringLiteral("src/Box/note.txt"), "sixby!")
        .folder(QStringLiteral("src/Box/Shared"))
        .file(QStringLiteral("src/Box/Shared/inner.txt"), "inner");
    const QByteArray note = Bytes(QStringLiteral("src/Box/note.txt"));
    const QByteArray shared = Bytes(QStringLiteral("src/Box/Shared"));
    const QByteArray image = Bytes(QStringLiteral("src/Box/image.raw"));
    ASSERT_TRUE(SetAttribute(note, "user.comment", "kept"));
    ASSERT_TRUE(SetAttribute(note, kAccessAcl, NobodyMayWriteAcl()));
    ASSERT_TRUE(SetAttribute(shared, kAccessAcl, NobodyMayWriteAcl(true)));
    ASSERT_TRUE(SetAttribute(shared, kDefaultAcl, NobodyMayWriteAcl(true)));
    if (root) {
        ASSERT_EQ(::chown(note.constData(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chown(shared.constData(), kNobody, kNogroup), 0);
    }
    // The 1 GiB file holds data in four 1 MiB blocks, 4 MiB in all, spread from its start to its
    // last MiB.
    MakeSparse(image, off_t(1) << 30, {0, 300, 700, 1023});
    // Another name of note.txt in another folder of the item.
    ASSERT_EQ(::link(note.constData(), Bytes(QStringLiteral("src/Box/Shared/note-link.txt")).constData()), 0);

    Run(QStringLiteral("src/Box"), QStringLiteral("out"));

    EXPECT_EQ(h.counters.filesfailed, 0u);
    EXPECT_EQ(h.counters.foldersfailed, 0u);
    // Four names are copied: note.txt, inner.txt, image.raw and the hard link.
    EXPECT_EQ(h.counters.filescopied, 4u);
    const QByteArray noteCopy = Bytes(QStringLiteral("out/Box/note.txt"));
    const QByteArray sharedCopy = Bytes(QStringLiteral("out/Box/Shared"));
    const QByteArray linkCopy = Bytes(QStringLiteral("out/Box/Shared/note-link.txt"));
    const QByteArray imageCopy = Bytes(QStringLiteral("out/Box/image.raw"));
    {
        SCOPED_TRACE("extended attribute and ACL entry");
        EXPECT_EQ(Attributes(noteCopy), Attributes(note));
        EXPECT_EQ(Attributes(noteCopy)["user.comment"], "kept");
        EXPECT_EQ(Attributes(noteCopy)[kAccessAcl], NobodyMayWriteAcl());
        EXPECT_EQ(Attributes(sharedCopy), Attributes(shared));
    }
    {
        SCOPED_TRACE("owner, group and mode");
        const uid_t owner = root ? kNobody : ::geteuid();
        EXPECT_EQ(StatOf(noteCopy).st_uid, owner);
        EXPECT_EQ(StatOf(sharedCopy).st_uid, owner);
        if (root) {
            EXPECT_EQ(StatOf(noteCopy).st_gid, kNogroup);
            EXPECT_EQ(StatOf(sharedCopy).st_gid, kNogroup);
            EXPECT_EQ(StatOf(sharedCopy).st_mode, StatOf(shared).st_mode);
        }
        EXPECT_EQ(StatOf(noteCopy).st_mode, StatOf(note).st_mode);
        EXPECT_EQ(ReadTree(tree.path(QStringLiteral("out/Box/Shared")))[QStringLiteral("inner.txt")].content,
                  "inner");
    }
    {
        SCOPED_TRACE("the two hard-linked names");
        const struct stat first = StatOf(noteCopy), second = StatOf(linkCopy);
        EXPECT_EQ(first.st_ino, second.st_ino);
        // Equal inode numbers and a link count of 2 show that the two copied names are one file.
        EXPECT_EQ(first.st_nlink, 2u);
    }
    {
        SCOPED_TRACE("sparse 1 GiB file with 4 MiB of data");
        const struct stat original = StatOf(image), copy = StatOf(imageCopy);
        EXPECT_EQ(copy.st_size, original.st_size);
        // st_blocks counts 512-byte units, so the copy may use at most 4 KiB more than the source.
        // A copy that filled its holes would use about 1 GiB.
        EXPECT_LE(copy.st_blocks, original.st_blocks + 8);
        EXPECT_TRUE(DataRegions(imageCopy) == DataRegions(image)) << "data regions differ";
    }
}

// A file system without extended attributes, owners or unnamed files: vfat or exFAT, or a ramfs. Empty
// when mounted, else why it could not be.
struct PlainVolume
{
    // An empty string from Mount means the volume is ready at root. Any other value is the reason
    // it could not be mounted.
    explicit PlainVolume(const QString &kind)
        : kind(kind)
    {}
    QString Mount()
    {
        if (kind == QLatin1String("ramfs")) {
            root = folder.path();
            // The ramfs is mounted over the temporary folder. Its path is kept so the destructor
            // can detach it.
            if (::mount("ramfs", platform::EncodeFileName(root).constData(), "ramfs", 0, nullptr) != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            ramfsMounted = true;
            return {};
        }
        const QString why = fat.Mount();
        root = fat.root();
        return why;
    }
    // The destructor body runs before the members are destroyed, so the ramfs is detached before
    // the temporary folder under it is removed.
    ~PlainVolume()
    {
        if (ramfsMounted)
            ::umount2(platform::EncodeFileName(root).constData(), MNT_DETACH);
    }

    QString kind;
    QString root;
    CaseInsensitiveVolume fat;
    QTemporaryDir folder;
    bool ramfsMounted = false;
};

TEST_F(CarriedMetadata, DestinationWithoutAttributesGetsTheDataWithoutFailures)
{
    struct Case
    {
        const char *kind;
        bool holdsOwners;
    } cases[] = {{"vfat or exFAT", false}, {"ramfs", true}};
    tree.file(QStringLiteral("src/Box/program"), "#!/bin/sh\n")
        .file(QStringLiteral("src/Box/Sub/plain.txt"), "plain");
    const QByteArray program = Bytes(QStringLiteral("src/Box/program"));
    const QByteArray sub = Bytes(QStringLiteral("src/Box/Sub"));
    ASSERT_TRUE(SetAttribute(program, "user.comment", "kept"));
    ASSERT_TRUE(SetAttribute(program, kAccessAcl, NobodyMayWriteAcl()));
    // The owner change and the trusted attribute are made only when copies can carry owners.
    if (CopiesCarryOwners()) {
        ASSERT_EQ(::chown(program.constData(), kNobody, kNogroup), 0);
        ASSERT_TRUE(SetAttribute(sub, "trusted.note", "root only"));
    }
    // Mode 04755 sets the set-user bit on the program.
    ASSERT_EQ(::chmod(program.constData(), 04755), 0);
    ASSERT_TRUE(SetAttribute(sub, kDefaultAcl, NobodyMayWriteAcl(true)));
    MakeSparse(Bytes(QStringLiteral("src/Box/Sub/image.raw")), 8 << 20, {3});

    // The same source is copied onto each kind of volume. A volume that cannot be mounted is
    // reported and skipped, not failed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        PlainVolume volume(QLatin1String(c.kind));
        if (const QString why = volume.Mount(); !why.isEmpty()) {
            std::cout << "[ SKIPPED  ] the " << c.kind << " destination: " << why.toStdString() << std::endl;
            continue;
        }
        // Counters are reset so that each case counts only its own run.
        h.counters = {};

        h.engine.process(tree.path(QStringLiteral("src/Box")), volume.root, 0, true, 0, false, false);

        EXPECT_EQ(h.counters.filesfailed, 0u)
            << h.counters.failedentries.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(h.counters.foldersfailed, 0u);
        // Three files are copied: program, plain.txt and image.raw. Attributes the volume cannot
        // hold must be dropped without counting as failures.
        EXPECT_EQ(h.counters.filescopied, 3u);
        EXPECT_EQ(ReadTree(volume.root + QStringLiteral("/Box")),
                  ReadTree(tree.path(QStringLiteral("src/Box"))));
        for (const char *name : {"program", "Sub", "Sub/plain.txt"}) {
            const QByteArray copy =
                platform::EncodeFileName(volume.root + QStringLiteral("/Box/") + QLatin1String(name));
            EXPECT_TRUE(Attributes(copy).empty()) << name;
        }
        // The set-user bit only on a copy that nobody owns, as the source.
        const struct stat copy =
            StatOf(platform::EncodeFileName(volume.root + QStringLiteral("/Box/program")));
        // The expectation reduces to whether the volume holds owners. ramfs keeps 04000 and the
        // owner nobody. vfat or exFAT loses the bit, and when owners are carried its copy belongs
        // to uid 0.
        const bool sameOwner = c.holdsOwners || !CopiesCarryOwners();
        EXPECT_EQ(copy.st_mode & 07000, sameOwner && c.holdsOwners ? 04000u : 0u);
        if (CopiesCarryOwners()) {
            EXPECT_EQ(copy.st_uid, c.holdsOwners ? kNobody : 0u);
        }
    }
}

TEST_F(CarriedMetadata, AFileSystemWithoutUnnamedFilesLeavesOthersTheirs)
{
    PlainVolume volume(QStringLiteral("vfat or exFAT"));
    if (const QString why = volume.Mount(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    tree.file(QStringLiteral("src/f"), QByteArray(9 << 20, 's')).folder(QStringLiteral("here"));
    // The first copy goes onto the volume without unnamed files. The second, on an ordinary
    // folder, must still work as it would without the first.
    h.engine.copythefile(tree.path(QStringLiteral("src/f")), volume.root + QStringLiteral("/f"), 9 << 20);
    EXPECT_EQ(h.counters.filescopied, 1u);

    // On the next file system the copy has no name at all until it is complete, not even a temporary one.
    int pumps = 0;
    // The callback runs on each progress pump during the copy and checks that the destination
    // folder never shows any name but "f".
    h.view.onPump = [&] {
        ++pumps;
        for (const auto &[name, node] : ReadTree(tree.path(QStringLiteral("here"))))
            EXPECT_EQ(name, QStringLiteral("f"));
    };
    h.engine.copythefile(tree.path(QStringLiteral("src/f")), tree.path(QStringLiteral("here/f")), 9 << 20);
    EXPECT_EQ(h.counters.filescopied, 2u);
    // More than one pump shows the check ran while the copy was still in progress, not only after
    // it.
    EXPECT_GT(pumps, 1);
}

} // namespace
} // namespace tessel::test

namespace tessel::test {
namespace {

timespec ModificationTime(const QByteArray &path)
{
    return StatOf(path).st_mtim;
}

bool SameTime(const timespec &a, const timespec &b)
{
    // Seconds and nanoseconds are both compared, so any rounding of the folder time fails the
    // check.
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST_F(CarriedMetadata, FolderTimesAndMetadataThatAloneChangedReachAnExistingBackup)
{
    // The two folders get distinct fixed times, set after their files are written, so that writing
    // files does not change them.
    tree.file(QStringLiteral("src/Box/note.txt"), "note")
        .file(QStringLiteral("src/Box/Sub/inner.txt"), "inner")
        .setFolderTime(QStringLiteral("src/Box/Sub"), FixedTime(-3))
        .setFolderTime(QStringLiteral("src/Box"), FixedTime(-5));
    const QByteArray box = Bytes(QStringLiteral("src/Box")), sub = Bytes(QStringLiteral("src/Box/Sub"));
    const QByteArray note = Bytes(QStringLiteral("src/Box/note.txt"));
    const QByteArray boxCopy = Bytes(QStringLiteral("out/Box")),
                     subCopy = Bytes(QStringLiteral("out/Box/Sub"));
    const QByteArray noteCopy = Bytes(QStringLiteral("out/Box/note.txt"));
    const auto run = [this] {
        h.counters = {};
        // Unlike Run, this call passes 1 as the third argument. Resetting the counters lets each
        // run be checked alone.
        h.engine.process(tree.path(QStringLiteral("src/Box")), tree.path(QStringLiteral("out")), 1, true, 0,
                         false, false);
    };
    run();
    {
        SCOPED_TRACE("folders get their source folders' times once their contents are complete");
        EXPECT_TRUE(SameTime(ModificationTime(boxCopy), ModificationTime(box)));
        EXPECT_TRUE(SameTime(ModificationTime(subCopy), ModificationTime(sub)));
    }

    // Only metadata changes: a private folder, a private file with a new attribute and an ACL.
    ASSERT_EQ(::chmod(sub.constData(), 0700), 0);
    ASSERT_TRUE(SetAttribute(sub, "user.comment", "private now"));
    ASSERT_EQ(::chmod(note.constData(), 0600), 0);
    ASSERT_TRUE(SetAttribute(note, "user.comment", "private now"));
    ASSERT_TRUE(SetAttribute(note, kAccessAcl, NobodyMayWriteAcl()));
    const timespec noteTime = ModificationTime(noteCopy);
    run();
    {
        SCOPED_TRACE("what changed alone is carried, without copying the data again");
        EXPECT_EQ(h.counters.filescopied, 0u);
        // Both files are skipped, yet their new mode, attributes and ACL reach the copies. The
        // note copy keeps its modification time because its data is not rewritten.
        EXPECT_EQ(h.counters.filesskipped, 2u);
        EXPECT_EQ(h.counters.filesfailed + h.counters.foldersfailed, 0u);
        EXPECT_EQ(StatOf(subCopy).st_mode & 07777, 0700u);
        EXPECT_EQ(Attributes(subCopy), Attributes(sub));
        EXPECT_EQ(StatOf(noteCopy).st_mode, StatOf(note).st_mode);
        EXPECT_EQ(Attributes(noteCopy), Attributes(note));
        EXPECT_TRUE(SameTime(ModificationTime(noteCopy), noteTime));
        EXPECT_TRUE(SameTime(ModificationTime(subCopy), ModificationTime(sub)));
    }

    // An attribute taken away goes from the copy too.
    ASSERT_EQ(::removexattr(note.constData(), "user.comment"), 0);
    run();
    EXPECT_EQ(Attributes(noteCopy), Attributes(note));
    EXPECT_EQ(Attributes(noteCopy).count("user.comment"), 0u);
}

} // namespace
} // namespace tessel::test
