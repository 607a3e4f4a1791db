#pragma once

#include "config/group_table.h"

#include <QString>

#include <vector>

namespace tessel {
inline namespace config {

struct MoveTarget
{
    int group = 0;
    QString name;

    friend bool operator==(const MoveTarget &, const MoveTarget &) = default;
};

// The groups an item may be moved or copied to, in table order: every group but the one being edited
// (-1 while a new group is being added) and the registry entry.
std::vector<MoveTarget> MoveTargets(const GroupTable &table, int editedgroup);

} // namespace config
} // namespace tessel
