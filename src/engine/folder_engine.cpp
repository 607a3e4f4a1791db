/*
 * Builds the engine's shared parts, passes pause and priority on to the look-ahead workers when a
 * walk has them, and gives two path helpers.
 */
#include "engine/folder_engine.h"

#include "common/paths.h"

namespace tessel::engine {

FolderEngine::FolderEngine(truncounters &counters, RunView &view, log::BackupLog &log)
    : feedback_(counters, view, log)
    , deletion_(feedback_, writtenFileSystems_)
{}

FolderEngine::~FolderEngine() = default;

void FolderEngine::HoldWorkers(bool held)
{
    // The held state is recorded even when no look-ahead exists.
    workersHeld_ = held;
    if (lookAhead_)
        lookAhead_->Hold(held);
}

void FolderEngine::SetWorkerPriority(platform::ProcessPriority priority)
{
    if (lookAhead_)
        lookAhead_->SetPriority(priority);
}

QString FolderText(const QString &folder)
{
    const QString stripped = StripBackslash(folder);
    // A root such as "/" strips to empty, so it is kept as it was typed.
    return stripped.isEmpty() ? folder : stripped;
}

QString timestampedfolder(const QString &folder, const QString &destinationRoot, const QString &stampSuffix)
{
    const QString trimmedFolder = folder.trimmed();
    QString root = destinationRoot.trimmed();
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || !trimmedFolder.startsWith(root))
        return folder;
    // Example: root "/b/" becomes "/b"; with folder "/b/x" and suffix " - QV - S" the result is
    // "/b - QV - S/x".
    return root + stampSuffix + trimmedFolder.mid(root.size());
}

} // namespace tessel::engine
