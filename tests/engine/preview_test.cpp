/*
 * Checks that the engine's preview walk leaves the trees and the home trash untouched, and that a
 * real run right after it records the same actions. Walk gives each call a fresh harness and plan,
 * sets writes on or off, runs process from root/src to root/out and can hand back the counters.
 * Lines turns a plan into sorted text so two plans compare regardless of walk order. The fixture
 * fixes the clock an hour after kBaseTime for every test, and afterwards removes the trees and the
 * trash and unpins the clock.
 */
#include "common/clock.h"
#include "common/paths.h"
#include "common/system_error.h"
#include "engine/planned_actions.h"
#include "platform/fault_injection.h"
#include "platform/file_name_codec.h"
#include "support/engine_harness.h"
#include "support/random_trees.h"
#include "support/tree_snapshot.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A preview is the run's own walk with writes off: it changes nothing anywhere, and a run right after
// it does exactly what it listed. Both are laid side by side on random trees (every kind of entry, a
// destination with missing, older, newer, foreign and extra entries) for every copy type and mirroring.
namespace tessel::test {
namespace {

using engine::PlannedActions;
using engine::PlannedKind;
using platform::DecodeFileName;
using platform::EncodeFileName;

// The trash folder under XDG_DATA_HOME; the tests clear it before a preview and check that the
// preview never creates it.
QByteArray HomeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// Every action as one line (kind, path, size), sorted: the walk's order is no part of what was done.
std::vector<std::string> Lines(const PlannedActions &plan)
{
    std::vector<std::string> lines;
    // The kind goes in as its number, so two lines match only when kind, path and size all match.
    for (const engine::PlannedAction &action : plan.actions())
        lines.push_back(std::to_string(int(action.kind)) + ' ' + plan.PathOf(action).toStdString() + ' ' +
                        std::to_string(action.size));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The settings of one item as process takes them; the table uses copy type 0 or 1, propagate 0 or
// 2, and the two timestamp flags.
struct ItemRun
{
    quint8 copytype;
    quint8 propagate;
    bool keepprev;
    bool forcetimestamp;
};

// The plan of one process call, with writes on or off.
PlannedActions Walk(const QByteArray &root, const ItemRun &item, bool writes,
                    engine::truncounters *counters = nullptr)
{
    // A fresh harness per call, so the counters of the preview and of the run start apart and
    // never mix.
    EngineHarness h;
    PlannedActions plan;
    // Both walks record under the same item name, so their lines can be compared directly.
    plan.StartItem(QStringLiteral("item"));
    h.engine.SetPlan(&plan, writes);
    h.engine.process(DecodeFileName(root + "/src"), DecodeFileName(root + "/out"), item.copytype, true,
                     item.propagate, item.keepprev, item.forcetimestamp);
    // Counters are copied out before the harness goes out of scope.
    if (counters)
        *counters = h.counters;
    return plan;
}

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed now keeps stamped names and newer-or-older decisions the same for the preview
        // and the run that follows it.
        SetClockForTesting([] { return QDateTime::fromSecsSinceEpoch(kBaseTime + 3600); });
    }
    void TearDown() override
    {
        std::filesystem::remove_all(std::string(root().constData())); // read-only files too
        std::filesystem::remove_all(std::string(HomeTrash().constData()));
        SetClockForTesting({});
    }
    QTemporaryDir dir;
    // The random trees live under the temporary folder, as encoded bytes for the engine and the
    // snapshot.
    QByteArray root() const { return EncodeFileName(dir.path()) + "/trees"; }
};

TEST_F(Preview, WritesNothingAndTheRunAfterItDoesExactlyWhatItListed)
{
    const struct
    {
        const char *name;
        ItemRun item;
    } table[] = {
        {"plain copy", {0, 0, false, false}},
        {"copy if newer", {1, 0, false, false}},
        {"plain copy, mirrored", {0, 2, false, false}},
        {"copy if newer, mirrored", {1, 2, false, false}},
        {"plain copy, timestamped", {0, 0, true, false}},
        {"copy if newer, timestamped sibling", {1, 0, true, false}},
        {"copy if newer, mirrored, forced timestamp", {1, 2, true, true}},
    };
    // Three seeds for each of the seven rows: 21 trees in all, each rebuilt from scratch.
    const unsigned firstSeed = FirstSeed();
    for (const auto &row : table) {
        for (unsigned seed = firstSeed; seed < firstSeed + 3; ++seed) {
            SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
            RandomTrees(root(), seed).Build();
            // The trash is cleared before the snapshot, so the check below sees only what the
            // preview did.
            std::filesystem::remove_all(std::string(HomeTrash().constData()));
            const TreeSnapshot before = Snapshot(root(), {false, true});

            engine::truncounters previewCounters, runCounters;
            const PlannedActions planned = Walk(root(), row.item, false, &previewCounters);
            EXPECT_EQ(Difference(before, Snapshot(root(), {false, true})), "");
            EXPECT_FALSE(std::filesystem::exists(std::string(HomeTrash().constData())));

            // This run sees exactly the tree the preview saw, which holds only because the preview
            // wrote nothing.
            const PlannedActions done = Walk(root(), row.item, true, &runCounters);
            EXPECT_EQ(Lines(planned), Lines(done));
            // The plan is what the run counts: its copies, links and trash moves.
            EXPECT_EQ(done.Count(PlannedKind::NewFile) + done.Count(PlannedKind::ChangedFile) +
                          done.Count(PlannedKind::LinkedFile),
                      runCounters.filescopied);
            EXPECT_EQ(done.Count(PlannedKind::TrashedFile), runCounters.filesdeleted);
            EXPECT_EQ(done.Count(PlannedKind::RemovedFolder), runCounters.foldersdeleted);
            // The preview counts copies, skips and failures as the run does, even though it writes
            // nothing.
            EXPECT_EQ(previewCounters.filescopied, runCounters.filescopied);
            EXPECT_EQ(previewCounters.filesskipped, runCounters.filesskipped);
            EXPECT_EQ(previewCounters.filesfailed, runCounters.filesfailed);
        }
    }
}

TEST_F(Preview, ATimestampedCopyLinksWhatItsPreviewSaidItWould)
{
    // Plain copy that keeps the previous copy, the case in which unchanged files are linked.
    const ItemRun stamped{0, 0, true, false};
    const unsigned seed = FirstSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTrees(root(), seed).Build();
    // A first real run an hour earlier leaves a previous copy that the later runs can link
    // against.
    SetClockForTesting([] { return QDateTime::fromSecsSinceEpoch(kBaseTime); });
    Walk(root(), stamped, true); // the previous copy
    SetClockForTesting([] { return QDateTime::fromSecsSinceEpoch(kBaseTime + 3600); });
    const PlannedActions planned = Walk(root(), stamped, false);
    const PlannedActions done = Walk(root(), stamped, true);
    // At least one link must be planned, so the comparison really covers links.
    EXPECT_GT(planned.Count(PlannedKind::LinkedFile), 0u);
    EXPECT_EQ(Lines(planned), Lines(done));
}

TEST_F(Preview, ListsWhatCannotBeReadWithItsReasonAndMakesNothing)
{
    // One readable file and one folder whose listing is made to fail below.
    TreeBuilder source;
    source.file(QStringLiteral("Docs/open.txt"), "open").file(QStringLiteral("Docs/locked/inside.txt"), "in");
    const QString locked = source.path(QStringLiteral("Docs/locked"));
    platform::FileFaults faults;
    // Only the locked folder fails to list, with EACCES; every other folder lists normally.
    faults.listFolder = [locked](const QString &folder) {
        return StripBackslash(folder) == locked ? EACCES : 0;
    };
    platform::SetFileFaultsForTesting(faults);
    const bool asRoot = ::geteuid() == 0; // root opens every file, whatever its mode
    // A file with mode 0 is added only when it can really fail to open.
    if (!asRoot) {
        source.file(QStringLiteral("Docs/closed.txt"), "closed");
        ::chmod(EncodeFileName(source.path(QStringLiteral("Docs/closed.txt"))).constData(), 0);
    }
    QTemporaryDir out;
    EngineHarness h;
    PlannedActions plan;
    plan.StartItem(QStringLiteral("Docs"));
    h.engine.SetPlan(&plan, false);
    h.engine.process(source.path(QStringLiteral("Docs")), out.path(), 0, true, 0, false, false);
    // Faults are cleared before any ASSERT can return early, so they never leak into later tests.
    platform::SetFileFaultsForTesting({});

    EXPECT_EQ(plan.Count(PlannedKind::NewFile), 1u);
    // As root only the locked folder is unreadable (1); otherwise closed.txt is unreadable too
    // (2).
    ASSERT_EQ(plan.Count(PlannedKind::Unreadable), asRoot ? 1u : 2u);
    for (std::size_t i = 0; i < plan.actions().size(); ++i) {
        if (plan.actions()[i].kind == PlannedKind::Unreadable) {
            // Each unreadable entry carries the system's text for EACCES as its reason.
            EXPECT_EQ(plan.ReasonOf(i), SystemErrorText(EACCES))
                << plan.PathOf(plan.actions()[i]).toStdString();
        }
    }
    // The locked folder is the last action the plan records.
    EXPECT_EQ(plan.PathOf(plan.actions().back()), locked);
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/Docs"))); // nothing made
}

} // namespace
} // namespace tessel::test
