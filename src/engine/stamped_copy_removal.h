#pragma once

#include "engine/run_counters.h"
#include "engine/version_retention.h"
#include "platform/written_file_systems.h"

#include <QDateTime>
#include <QString>

namespace tessel::log {
class BackupLog;
}

// Keeping some versions: after a run of an item that made a new timestamped copy and met no failure, the
// item's older timestamped copies beyond its rule are removed for good (to free the space, not into the
// trash), oldest first, one log line each. Only real folders beside the new copy whose names are exactly
// the item's stamp names are candidates: the folder that holds them is opened once, each copy is looked at
// again just before it goes and removed through that held folder, and a link named like a copy is never
// followed.
namespace tessel::engine {

// madeNow: the full path of the copy this run made (kept whatever the rule says). Returns how many
// copies were removed; a copy that could not be removed is a failed folder.
int RemoveOldStampedCopies(const QString &madeNow, const RetentionRule &rule, const QDateTime &now,
                           log::BackupLog &log, truncounters &counters,
                           platform::WrittenFileSystems &written);

} // namespace tessel::engine
