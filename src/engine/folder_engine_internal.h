#pragma once

#include "engine/folder_engine.h"

#include <QHash>

#include <optional>
#include <vector>

namespace tessel::engine {

struct FolderEngine::Folder
{
    std::vector<platform::DirectoryEntry> entries; // the source folder's listing, in file-system order
    bool stopped = false;
    // The destination folder as listed ahead of the walk, when it was.
    std::optional<std::vector<platform::DirectoryEntry>> destination;
    QHash<QString, platform::FileStatus> destinationByName;
};

} // namespace tessel::engine
