#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel::test {

inline constexpr time_t kBaseTime = 1700000000; // 2023, well inside what packed ages hold

// Builds the same random source and destination trees for the same seed, under fixed paths: files of
// every size class, hard links, symbolic links, FIFOs, names that are not UTF-8, read-only files, times
// within two seconds of each other, and a destination with missing, older, newer, equal, foreign and
// extra entries.
struct TreeShape
{
    unsigned folderPercent = 10; // how many of the entries are folders
    int depth = 4;               // levels of folders at most
    unsigned breadth = 13;       // entries in a folder at most
};

class RandomTrees
{
public:
    RandomTrees(const QByteArray &root, unsigned seed, TreeShape shape = TreeShape())
        : root_(root)
        , seed_(seed)
        , shape_(shape)
    {}

    void Build()
    {
        sourceFiles_.clear();
        std::filesystem::remove_all(std::string(root_.constData()));
        random_.seed(seed_);
        MakeFolder(root_);
        MakeFolder(root_ + "/src");
        MakeFolder(root_ + "/out");
        MakeFolder(root_ + "/out/src");
        FillSource(root_ + "/src", root_ + "/out/src", 0);
        // Folder times are carried: both trees' folders get times of their own, the same for the same seed
        // (some within the last day, some older).
        for (const QByteArray &folder : Folders(root_))
            SetTime(folder, kBaseTime - time_t(Pick(3)) * 43200);
    }

    // root and every folder below it, in name order.
    static std::vector<QByteArray> Folders(const QByteArray &root)
    {
        std::vector<QByteArray> folders{root};
        for (const auto &entry : std::filesystem::recursive_directory_iterator(std::string(root.constData())))
            if (entry.is_directory() && !entry.is_symlink())
                folders.push_back(QByteArray::fromStdString(entry.path().string()));
        std::sort(folders.begin(), folders.end());
        return folders;
    }

private:
    unsigned Pick(unsigned below) { return unsigned(random_() % below); }

    static void MakeFolder(const QByteArray &path)
    {
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
    }

    QByteArray Name(unsigned index)
    {
        static const char *const pieces[] = {"report",  "Report",       "notes.txt", "a",   "photo.JPG",
                                             "caf\xe9", "\xff\xfe-raw", "data.bin",  "x y", "7"};
        return QByteArray(pieces[Pick(std::size(pieces))]) + '-' + QByteArray::number(index);
    }

    QByteArray Content()
    {
        const unsigned roll = Pick(100);
        const size_t size = roll < 2 ? 60000 + Pick(300000) : roll < 10 ? 2000 + Pick(20000) : Pick(2000);
        QByteArray data(qsizetype(size), '\0');
        for (char &c : data)
            c = char(random_());
        return data;
    }

    void WriteFile(const QByteArray &path, const QByteArray &data, time_t mtime, mode_t mode)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::fchmod(fd, mode);
        ::close(fd);
        SetTime(path, mtime);
    }

    static void SetTime(const QByteArray &path, time_t mtime)
    {
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    // A time near the base: within two seconds of another often, a day away sometimes.
    time_t Time() { return kBaseTime + time_t(Pick(7)) - 3 + (Pick(5) == 0 ? 86400 * time_t(Pick(3)) : 0); }

    // The destination's counterpart of a source file: missing, the same, older, newer, or of another kind.
    void Counterpart(const QByteArray &path, const QByteArray &data, time_t mtime, bool link)
    {
        const unsigned roll = Pick(100);
        if (roll < 30 || path.startsWith('/') == false)
            return;
        if (roll < 85) {
            const time_t when = roll < 55   ? mtime
                                : roll < 70 ? mtime - time_t(Pick(3))
                                            : mtime + time_t(Pick(3));
            if (link) {
                ::symlink(data.constData(), path.constData());
                SetTime(path, when);
            } else {
                WriteFile(path, roll < 55 ? data : Content(), when, 0644);
            }
        } else if (roll < 93) {
            MakeFolder(path);
            WriteFile(path + "/inside", Content(), Time(), 0644);
        } else {
            ::symlink("elsewhere", path.constData());
            SetTime(path, Time());
        }
    }

    void FillSource(const QByteArray &source, const QByteArray &destination, int depth)
    {
        const unsigned entries = 2 + Pick(shape_.breadth - 1);
        for (unsigned i = 0; i < entries; ++i) {
            const QByteArray name = Name(i);
            const QByteArray from = source + '/' + name;
            const QByteArray to = destination.isEmpty() ? QByteArray() : destination + '/' + name;
            const unsigned roll = Pick(100);
            const unsigned kind =
                roll >= 100 - shape_.folderPercent ? 90 : roll * 90 / (100 - shape_.folderPercent);
            if (kind < 75 && kind >= 68 && !sourceFiles_.empty()) {
                // A further name of a file made before, in this folder or another one.
                ASSERT_EQ(
                    ::link(sourceFiles_[Pick(unsigned(sourceFiles_.size()))].constData(), from.constData()),
                    0);
            } else if (kind < 75) {
                const QByteArray data = Content();
                const time_t mtime = Time();
                WriteFile(from, data, mtime, Pick(6) == 0 ? 0444 : 0644);
                sourceFiles_.push_back(from);
                Counterpart(to, data, mtime, false);
            } else if (kind < 85) {
                const QByteArray target = "target-" + QByteArray::number(Pick(5));
                ASSERT_EQ(::symlink(target.constData(), from.constData()), 0);
                const time_t mtime = Time();
                SetTime(from, mtime);
                Counterpart(to, target, mtime, true);
            } else if (kind < 90) {
                ASSERT_EQ(::mkfifo(from.constData(), 0644), 0);
            } else if (depth < shape_.depth) {
                MakeFolder(from);
                const unsigned roll = Pick(10);
                if (roll < 7 && !to.isEmpty())
                    MakeFolder(to);
                else if (roll == 7 && !to.isEmpty())
                    WriteFile(to, "a file where a folder belongs", Time(), 0644);
                FillSource(from, roll < 7 ? to : QByteArray(), depth + 1);
            }
        }
        // What the destination has that the source lacks: files, links and whole folders.
        if (destination.isEmpty() || !std::filesystem::is_directory(std::string(destination.constData())))
            return;
        for (unsigned i = 0, extras = Pick(4); i < extras; ++i) {
            const QByteArray extra = destination + "/gone-" + QByteArray::number(i);
            switch (Pick(3)) {
            case 0:
                WriteFile(extra, Content(), Time(), 0444);
                break;
            case 1:
                ::symlink("nowhere", extra.constData());
                SetTime(extra, Time());
                break;
            default:
                MakeFolder(extra);
                MakeFolder(extra + "/deeper");
                WriteFile(extra + "/deeper/old", Content(), Time(), 0644);
                break;
            }
        }
    }

    QByteArray root_;
    unsigned seed_;
    TreeShape shape_;
    std::mt19937 random_;
    std::vector<QByteArray> sourceFiles_;
};

// Seeds vary from run to run of the suite, so that CI keeps trying new trees; a failure names its seed,
// which TESSEL_TEST_SEED brings back.
inline unsigned FirstSeed()
{
    bool given = false;
    const unsigned seed = unsigned(qEnvironmentVariable("TESSEL_TEST_SEED").toUInt(&given));
    return given ? seed : unsigned(std::random_device{}());
}

} // namespace tessel::test
