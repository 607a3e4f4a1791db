/*
 * Tests MoveTargets, which offers each group an item can move to, by table index and title. It
 * leaves out the registry entry in slot 0 and the group being edited.
 */
#include "config/move_targets.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using test::Item;

TEST(MoveTargets, EveryGroupButTheEditedOneAndTheRegistryEntry)
{
    GroupTable table;
    table.addregistryentry(QString(), QStringLiteral("/home/a/Documents"));
    for (const char *name : {"Docs", "Photos", "Mail"}) {
        table.groups[static_cast<std::size_t>(table.groupcount)] = {Item(QString::fromUtf8(name))};
        ++table.groupcount;
    }
    EXPECT_EQ(MoveTargets(table, 2), (std::vector<MoveTarget>{{1, "Docs"}, {3, "Mail"}}));
    // While a new group is added no group is being edited.
    EXPECT_EQ(MoveTargets(table, -1), (std::vector<MoveTarget>{{1, "Docs"}, {2, "Photos"}, {3, "Mail"}}));

    GroupTable two;
    two.addregistryentry(QString(), QStringLiteral("/home/a/Documents"));
    two.groups[1] = {Item(QStringLiteral("Only"))};
    two.groupcount = 2;
    // With only the registry entry and the edited group left, there is nothing to offer.
    EXPECT_TRUE(MoveTargets(two, 1).empty());
}

} // namespace
} // namespace tessel
