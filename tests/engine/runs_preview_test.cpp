/*
 * Both tests drive PreviewGroup and PreviewItem through the shared harness, with each destination
 * under a temporary folder that a preview must never create. The pump hook lets a test press Stop
 * in the middle of a preview.
 */
#include "runs_test_support.h"

#include "support/scripted_messages.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The previews the window asks the runs for: a group's enabled copy items or one item, walked as a run
// walks them with writes off. A preview is no run: it logs nothing, counts nothing the next summary
// shows, and is refused like any run request while a run goes on.
namespace tessel::test {
namespace {

using engine::PlannedKind;

class RunsPreview : public ::testing::Test
{
protected:
    RunsHarness h;
    TreeBuilder source;
    QTemporaryDir destinations;
    ScriptedMessages messages;

    // Only builds a path, so a test can check that the destination was never made.
    QString Dest(const QString &name) const { return destinations.path() + QLatin1Char('/') + name; }
};

TEST_F(RunsPreview, AGroupsPreviewListsItsEnabledCopyItemsAndLeavesNoTrace)
{
    source.file(QStringLiteral("one/a.txt"), "a").file(QStringLiteral("two/b.txt"), "bb");
    titemrecord disabled = CopyItem(QStringLiteral("off"), source.path(QStringLiteral("two")), Dest("off"));
    disabled.itemenabled = false;
    titemrecord program = CopyItem(QStringLiteral("program"), QStringLiteral("/bin/true"), QString());
    program.executefile = true;
    // The expected titles drop the disabled item but keep the program item in its place, so the
    // order in the group is preserved.
    const int group = h.AddGroup(
        QStringLiteral("Docs"),
        {CopyItem(QStringLiteral("first"), source.path(QStringLiteral("one")), Dest("1")), disabled, program,
         CopyItem(QStringLiteral("second"), source.path(QStringLiteral("two")), Dest("2"))});

    const std::optional<engine::PlannedActions> plan = h.runs.PreviewGroup(group);
    ASSERT_TRUE(plan);
    QStringList titles;
    for (const engine::PlannedItem &item : plan->items())
        titles.append(item.title);
    EXPECT_EQ(titles, QStringList({"first", "program", "second"}));
    EXPECT_EQ(plan->Count(PlannedKind::NewFile), 2u);
    // One new file of 1 byte plus one of 2 bytes gives 2 files and 3 bytes.
    EXPECT_EQ(plan->Bytes(PlannedKind::NewFile), 3u);
    EXPECT_FALSE(plan->stopped);
    EXPECT_FALSE(QFileInfo::exists(Dest("1")));
    EXPECT_TRUE(h.LogTexts().isEmpty());
    EXPECT_EQ(h.run.counters.filescopied, 0u);
    EXPECT_FALSE(h.run.backingup);
    EXPECT_EQ(h.view.quitCaption, QStringLiteral("&Quit"));
    EXPECT_TRUE(h.windows.results.empty());
}

TEST_F(RunsPreview, StopEndsAPreviewEarlyAndARunningBackupRefusesOne)
{
    for (int i = 0; i < 20; ++i)
        source.file(QStringLiteral("many/f%1.txt").arg(i), "f");
    titemrecord item = CopyItem(QStringLiteral("many"), source.path(QStringLiteral("many")), Dest("out"));
    // The preview sets backingup while it walks, so Stop is pressed at its first pump.
    h.view.onPump = [this] {
        if (h.run.backingup)
            h.runs.stopbuttonClick();
    };
    const std::optional<engine::PlannedActions> stopped = h.runs.PreviewItem(item);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_LT(stopped->Count(PlannedKind::NewFile), 20u);
    // The preview does not leave the stop request set after it ends.
    EXPECT_FALSE(h.run.counters.stoprequested);

    h.view.onPump = nullptr;
    // Pretends a real run is going on, so the preview is refused with one beep.
    h.run.backingup = true;
    const int beeps = h.view.beeps;
    EXPECT_FALSE(h.runs.PreviewItem(item));
    EXPECT_EQ(h.view.beeps, beeps + 1);
    h.run.backingup = false;
    // A negative group index gives no plan.
    EXPECT_FALSE(h.runs.PreviewGroup(-1));
}

} // namespace
} // namespace tessel::test
