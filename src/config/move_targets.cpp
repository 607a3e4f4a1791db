/*
 * Lists the groups an item may go to, in table order. It skips the edited group, the registry
 * entry and empty groups, and names each group by its first item's title.
 */
#include "config/move_targets.h"

namespace tessel {
inline namespace config {

std::vector<MoveTarget> MoveTargets(const GroupTable &table, int editedgroup)
{
    std::vector<MoveTarget> targets;
    for (int g = 0; g < table.groupcount; ++g) {
        const tbackupgroup &group = table.groups[static_cast<std::size_t>(g)];
        if (g == editedgroup || table.IsRegistryEntry(g) || group.empty())
            continue;
        targets.push_back({g, group.front().title});
    }
    return targets;
}

} // namespace config
} // namespace tessel
