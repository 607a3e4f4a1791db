#include "engine/item_walk.h"

#include "common/paths.h"

namespace tessel::engine {

QString ItemWalk::SourceFolderPath(const QString &relative) const
{
    return relative.isEmpty() ? sourceRoot : sourceRoot + relative + QLatin1Char('/');
}

QString ItemWalk::DestinationFolderPath(DestinationTree tree, const QString &relative) const
{
    const QString &root = tree == DestinationTree::Main ? destinationRoot : stampedRoot;
    return relative.isEmpty() ? root : JoinPath(root, relative);
}

void FolderTurn::SetDestinationEntries(std::vector<platform::DirectoryEntry> entries)
{
    destinationByName.clear();
    destinationByName.reserve(qsizetype(entries.size()));
    for (const platform::DirectoryEntry &entry : entries)
        destinationByName.insert(entry.name, entry.status);
    destinationEntries = std::move(entries);
}

std::optional<platform::FileStatus> FolderTurn::DestinationStatus(const QString &name) const
{
    // A name the listing did not see is still asked for: a destination that ignores letter case answers
    // for it under another spelling.
    if (!destination)
        return std::nullopt; // a preview's folder that a run would make
    if (destinationEntries) {
        const auto listed = destinationByName.constFind(name);
        if (listed != destinationByName.cend())
            return *listed;
    }
    return platform::StatAt(destination->fd(), name);
}

} // namespace tessel::engine
