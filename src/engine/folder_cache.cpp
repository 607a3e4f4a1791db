/*
 * Keeps one root folder and a few recently used folders below it, each keyed by its path relative
 * to the root. Open climbs from the asked path to the nearest folder already held (the root at
 * worst), then opens each level downward from the one above and remembers it. When the cache is
 * full, the entry with the oldest use stamp is dropped. Handles are shared, so dropping one never
 * closes it for a caller still holding it. Open fails with EBADF until Reset gives a root.
 */
#include "engine/folder_cache.h"

#include "common/paths.h"

#include <cerrno>

namespace tessel::engine {

QString JoinRelative(const QString &relative, const QString &name)
{
    return relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
}

void FolderCache::Reset(platform::FolderHandle root)
{
    held_.clear();
    // A closed handle leaves no root, so every later Open fails with EBADF.
    root_ = root.isOpen() ? std::make_shared<const platform::FolderHandle>(std::move(root)) : nullptr;
}

void FolderCache::Reset(SharedFolder root)
{
    held_.clear();
    root_ = std::move(root);
}

SharedFolder FolderCache::Find(const QString &relative)
{
    if (relative.isEmpty())
        return root_;
    for (Held &held : held_) {
        if (held.relative == relative) {
            // The rising clock stamp marks this entry as the most recent use, which protects it
            // from eviction.
            held.used = ++clock_;
            return held.folder;
        }
    }
    return nullptr;
}

SharedFolder FolderCache::Remember(const QString &relative, platform::FolderHandle folder)
{
    auto shared = std::make_shared<const platform::FolderHandle>(std::move(folder));
    // The root is never held in the list; a handle for "" is returned without replacing root_.
    if (relative.isEmpty())
        return shared;
    for (Held &held : held_) {
        if (held.relative == relative) {
            held.folder = shared;
            held.used = ++clock_;
            return shared;
        }
    }
    // Linear scan for the smallest use stamp, which is the least recently found or remembered
    // entry.
    if (held_.size() >= capacity_) {
        size_t oldest = 0;
        for (size_t i = 1; i < held_.size(); ++i)
            if (held_[i].used < held_[oldest].used)
                oldest = i;
        held_.erase(held_.begin() + qsizetype(oldest));
    }
    held_.push_back(Held{relative, shared, ++clock_});
    return shared;
}

SharedFolder FolderCache::Open(const QString &relative, int &error)
{
    error = 0;
    if (!root_) {
        error = EBADF;
        return nullptr;
    }
    // The nearest folder held on the way, then each level below it from the one above.
    std::vector<QString> levels;
    SharedFolder folder;
    // The loop stops at the latest at "", which returns the non-null root. Example: for "a/b/c"
    // with only "a" held, levels becomes {"a/b/c", "a/b"}; then b is opened from a, and c from b.
    for (QString level = relative; !(folder = Find(level)); level = ParentFolder(level))
        levels.push_back(level);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        platform::FolderHandle opened;
        error = platform::OpenFolderBelow(folder->fd(), LastName(*level), opened);
        // Levels opened before the failure stay held.
        if (error)
            return nullptr;
        folder = Remember(*level, std::move(opened));
    }
    return folder;
}

void FolderCache::Forget(const QString &relative)
{
    // The trailing "/" keeps "ab" from being dropped along with "a". An empty relative drops every
    // entry.
    const QString below = relative + QLatin1Char('/');
    std::erase_if(held_, [&](const Held &held) {
        return relative.isEmpty() || held.relative == relative || held.relative.startsWith(below);
    });
}

} // namespace tessel::engine
