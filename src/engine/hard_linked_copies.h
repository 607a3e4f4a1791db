#pragma once

#include "engine/item_walk.h"
#include "platform/file_status.h"
#include "platform/folder_handle.h"

#include <QString>

#include <map>

// Hard links within one item: a source file with several names is copied once, and every further name
// of it met in the same item becomes a further name of that copy, as the source has it; a name whose
// copy is already up to date lends that copy to the names met after it. A copy is linked only while it is
// still the very file this item made or found: it is opened by descriptor below the item's destination
// root and its identity compared, so a name swapped meanwhile for a link, or for someone else's file,
// is never given a further name.
namespace tessel::engine {

class HardLinkedCopies
{
public:
    struct Copy
    {
        DestinationTree tree = DestinationTree::Main;
        QString folder; // relative to the tree's root
        QString name;
        platform::FileIdentity identity{};
    };

    static bool HasOtherNames(const platform::FileStatus &source)
    {
        return source.kind == platform::EntryKind::File && source.links > 1;
    }

    void Clear() { copies_.clear(); }

    // The copy of source made or found earlier in this item, or null.
    const Copy *EarlierCopy(const platform::FileStatus &source) const;

    // Remembers the copy of source: one made now replaces what was remembered, one found up to date
    // only fills a gap.
    void Remember(const platform::FileStatus &source, Copy copy, bool made);

    // Gives the earlier copy of source the further name name in folder. Returns 0, ENOENT when there is
    // no earlier copy, ESTALE when it is no longer the file that was made, or the errno of the link
    // (EXDEV across file systems, EPERM or EMLINK where the file system cannot link).
    int LinkToEarlierCopy(const platform::FileStatus &source, ItemWalk &item, int folder,
                          const QString &name);

private:
    std::map<platform::FileIdentity, Copy> copies_;
};

} // namespace tessel::engine
