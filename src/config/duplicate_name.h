#pragma once

#include "config/group_table.h"

#include <QString>

namespace tessel {
inline namespace config {

// The title of a duplicated item: the number in the title's final brackets raised by one, or " (2)"
// appended when it has none, then raised further while another item of the list has that title
// (letter case ignored). Docs gives Docs (2), Docs (2) gives Docs (3), Docs (x) gives Docs (x) (2).
QString duplicatename(const QString &title, const tbackupgroup &workingitems);

} // namespace config
} // namespace tessel
