// Times a save of the settings at the program's limits (100 groups of 1,000 items, a file of about
// 20 MB): the save the window makes a moment after each edit. Beside it, the plain write of the same text
// without any merge (what a save cost before saves were shared), so the merge's share shows. Each figure is
// the best of several rounds, in milliseconds.
#include "config/settings_file.h"
#include "config/settings_save.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace tessel;

// Fills group slots 1 up to kMaxGroups - 1, each starting from a title record and holding 1,000
// items with distinct titles and paths, so the saved text is as large as the settings can get.
void Fill(ProgramState &state)
{
    state.addregistryentry(QString(), QStringLiteral("/home/user/Documents"));
    for (int g = 1; g < kMaxGroups; ++g) {
        titemrecord title;
        title.title = QStringLiteral("Group %1").arg(g);
        tbackupgroup group{title};
        for (int i = 1; i <= 1000; ++i) {
            titemrecord item;
            item.title = QStringLiteral("Item %1 of group %2").arg(i).arg(g);
            item.source = QStringLiteral("/home/user/source/folder %1/part %2").arg(g).arg(i);
            item.dest = QStringLiteral("/media/backup/group %1/item %2").arg(g).arg(i);
            item.itemenabled = true;
            item.recurse = true;
            // Every tenth item (10, 20, … 1000) propagates once and the rest do not, so the saved
            // text carries both values.
            item.propagatedeletions = i % 10 == 0 ? propagateonce : nopropagate;
            group.push_back(item);
        }
        // Each group goes into slot g, and groupcount is raised once per group, so it ends equal
        // to the number of filled slots.
        state.groups[static_cast<std::size_t>(g)] = std::move(group);
        ++state.groupcount;
    }
    // One '0' character per counted group, so savedchecks is exactly groupcount characters long.
    state.savedchecks = QString(state.groupcount, u'0');
}

// Runs prepare untimed before each round, times only work, and keeps the smallest result in
// milliseconds (nanoseconds / 1e6). With zero rounds it returns 1e9.
double Best(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("backupdata.ini"));
    ProgramState start;
    start.datafilename = file;
    Fill(start);
    // Every timed save below reads or overwrites this file, so the run stops with exit code 1 if
    // it cannot be written first.
    if (!WriteSettingsFile(file, SettingsFileText(start), false))
        return 1;
    constexpr int kRounds = 5;

    ProgramState window;
    // Starts from an empty ProgramState each time, so a round reads the file's contents and not
    // the previous round's edit.
    const auto readFile = [&] {
        window = ProgramState();
        window.datafilename = file;
        readdata(window, file);
    };
    int edit = 0;
    // The counter makes each title different ("Edited 1", "Edited 2", …), so each save has a real
    // change to write.
    const auto oneEdit = [&] { window.groups[50][500].title = QStringLiteral("Edited %1").arg(++edit); };

    // The baseline: the whole text written out with WriteSettingsFile and no merge.
    const double plain = Best(
        kRounds,
        [&] {
            readFile();
            oneEdit();
        },
        [&] { WriteSettingsFile(file, SettingsFileText(window), true); });
    // The file is unchanged since window read it, so this save merges against the same contents
    // plus one edit.
    const double alone = Best(
        kRounds,
        [&] {
            readFile();
            oneEdit();
        },
        [&] { SaveSettings(window, file, MergedTable::Adopt); });
    // No edit after reading, so this times a save whose state matches the file.
    const double nothing = Best(kRounds, readFile, [&] { SaveSettings(window, file, MergedTable::Adopt); });
    const double merged = Best(
        kRounds,
        [&] {
            readFile();
            // A copy of window changes one item's propagation and another group's first title,
            // then saves first. The file then differs from what window read, and window's own save
            // must merge those changes with its edit.
            ProgramState other = window;
            other.groups[20][100].propagatedeletions = nopropagate;
            other.groups[70].front().title = QStringLiteral("Renamed %1").arg(++edit);
            SaveSettings(other, file, MergedTable::Adopt);
            oneEdit();
        },
        [&] { SaveSettings(window, file, MergedTable::Adopt); });

    // The size shown is that of window's text after the last round.
    std::printf("settings save, 100 groups x 1,000 items (%lld bytes), best of %d, ms:\n",
                static_cast<long long>(SettingsFileText(window).size()), kRounds);
    std::printf("  plain write of the text, no merge   %8.1f\n", plain);
    // Every ratio divides by the plain write, so 1.00x means the save costs the same as writing
    // the text.
    std::printf("  save after one edit, file unchanged %8.1f  (%.2fx the plain write)\n", alone,
                alone / plain);
    std::printf("  save after another program saved   %8.1f  (%.2fx)\n", merged, merged / plain);
    std::printf("  save with nothing changed           %8.1f  (%.2fx)\n", nothing, nothing / plain);
    return 0;
}
