/*
 * Keeps, for each source file identity (device and inode), the one copy made or found for it in
 * this item; Remember fills that map and LinkToEarlierCopy reads it back. A link is made only
 * after the copy's folder is reopened through the item's folder cache for its tree, and LinkCopyAt
 * is given the identity remembered for the copy.
 */
#include "engine/hard_linked_copies.h"

#include "platform/file_copy.h"

#include <cerrno>

namespace tessel::engine {

const HardLinkedCopies::Copy *HardLinkedCopies::EarlierCopy(const platform::FileStatus &source) const
{
    const auto found = copies_.find(platform::FileIdentity{source.device, source.inode});
    return found == copies_.end() ? nullptr : &found->second;
}

void HardLinkedCopies::Remember(const platform::FileStatus &source, Copy copy, bool made)
{
    const platform::FileIdentity identity{source.device, source.inode};
    if (made)
        copies_.insert_or_assign(identity, std::move(copy));
    else
        copies_.try_emplace(identity, std::move(copy));
}

int HardLinkedCopies::LinkToEarlierCopy(const platform::FileStatus &source, ItemWalk &item, int folder,
                                        const QString &name)
{
    const Copy *copy = EarlierCopy(source);
    if (!copy)
        return ENOENT;
    int error = 0;
    const SharedFolder copyFolder = item.Tree(copy->tree).Open(copy->folder, error);
    // A copy folder that is gone, is a link or is no longer a folder counts as stale; any other
    // open error is passed on unchanged.
    if (!copyFolder)
        return error == ENOENT || error == ELOOP || error == ENOTDIR ? ESTALE : error;
    return platform::LinkCopyAt(copyFolder->fd(), copy->name, copy->identity, folder, name);
}

} // namespace tessel::engine
