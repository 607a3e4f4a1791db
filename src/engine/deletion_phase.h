#pragma once

#include "engine/item_walk.h"
#include "engine/run_feedback.h"
#include "platform/trash.h"
#include "platform/written_file_systems.h"

#include <QString>

#include <memory>
#include <set>

// Deletion propagation: before a folder's files are compared and copied, every destination file and
// folder its source folder no longer has goes, files into the trash and emptied folders removed. Nothing
// goes on an old listing alone: an entry is deleted only when the source folder, held open, says at that
// moment that the name is absent. Everything is done relative to held folders, never through a link: a
// link is removed as a link, and a folder is entered only as the real folder it is. Never deleted: the
// temporary copies of a running program (left-over ones are removed for good by the walk), a drive's own
// trash, and a folder that holds the item's source.
namespace tessel::engine {

class DeletionPhase
{
public:
    DeletionPhase(RunFeedback &feedback, platform::WrittenFileSystems &written);
    ~DeletionPhase();

    // A new item: its trash folders are looked for afresh; neverDeleted (the source root and the folders
    // above it) is held for the item's duration.
    void StartItem(const std::set<platform::FileIdentity> *neverDeleted);
    void EndItem();

    // Removes from the destination folder of turn what its source folder no longer has; files go to the
    // trash when recycle is on. Subfolders only when recurse is on. An empty source root deletes nothing.
    void Run(FolderTurn &turn, bool recurse, bool recycle, bool isSourceRoot);

    // Removes the folder name inside parent, shown as path, with everything in it; true when it is gone.
    bool MyDeleteDirectory(int parent, const QString &name, const QString &path, bool recycle);

private:
    // True when name is (still) not in the source folder as a folder (folder) or as anything else.
    bool AbsentFromSource(const FolderTurn &turn, const QString &name, bool folder) const;
    void deletefoldercontents(int folder, const QString &path, bool recycle);
    // The first attempt, then one more after the read-only bit was cleared; counted either way, a failure
    // listed. logSecond: how a deletion at the second attempt is logged.
    void DeleteWithRetry(int folder, const QString &name, const QString &path, platform::EntryKind kind,
                         bool recycle, bool inFolder);
    int DeleteEntry(int folder, const QString &name, const QString &path, platform::EntryKind kind,
                    bool recycle, QString &reason);
    void CountFailedDeletion(const QString &path, int error, const QString &reason);
    bool MayDeleteFolder(int parent, const QString &name, int folder);

    RunFeedback &feedback_;
    platform::WrittenFileSystems &written_;
    std::unique_ptr<platform::Trash> trash_;
    const std::set<platform::FileIdentity> *neverDeleted_ = nullptr;
};

} // namespace tessel::engine
