#pragma once

#include "engine/deletion_guard.h"
#include "engine/item_walk.h"
#include "engine/planned_actions.h"
#include "engine/run_feedback.h"
#include "platform/trash.h"
#include "platform/written_file_systems.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Deletion propagation: every destination file and folder its source folder no longer has goes, files
// into the trash and emptied folders removed. What the walk finds missing is only noted, with the count
// of the destination's files, until the item's walk has ended: then the deletion guard judges the whole
// item (a source that is suddenly empty or another folder would send the whole backup to the trash), and
// only when it lets them go are they deleted. An entry whose name the source now holds as another kind
// (a file become a folder) is replaced at once, as the walk needs its place. Nothing goes on an old
// listing alone: an entry is deleted only when the source folder, held open, says at that moment that the
// name is absent. Everything is done relative to held folders, never through a link: a
// link is removed as a link, and a folder is entered only as the real folder it is. Never deleted: the
// temporary copies of a running program (left-over ones are removed for good by the walk), a drive's own
// trash, and a folder that holds the item's source.
namespace tessel::engine {

class DeletionPhase
{
public:
    DeletionPhase(RunFeedback &feedback, platform::WrittenFileSystems &written);
    ~DeletionPhase();

    // Asked when the guard holds, during a run that writes: whether to delete after all.
    using GuardQuestion = std::function<DeletionGuardAnswer(quint64 toTrash, quint64 inBackup)>;

    // The guard's share of the destination's files (0: off) and who answers when it holds (nobody: the
    // files stay).
    void SetGuard(int percent, GuardQuestion question)
    {
        guardPercent_ = percent;
        guardQuestion_ = std::move(question);
    }
    // What is deleted, or with writes off would be, goes into plan (null: nowhere).
    void SetPlan(PlannedActions *plan, bool writes)
    {
        plan_ = plan;
        writes_ = writes;
    }

    // A new item: its trash folders are looked for afresh; neverDeleted (the source root and the folders
    // above it) is held for the item's duration.
    void StartItem(const std::set<platform::FileIdentity> *neverDeleted);
    // The walk has ended: the guard judges what was noted, which then goes (or, stopped, stays). Gives
    // the folders something was deleted from, each once.
    std::vector<QString> Finish(ItemWalk &item);
    void EndItem();

    // Notes what the destination folder of turn has that its source folder no longer has; files go to the
    // trash when recycle is on. Subfolders only when recurse is on. An empty source root deletes nothing.
    void Run(FolderTurn &turn, bool recurse, bool recycle, bool isSourceRoot);

    // Removes the folder name inside parent, shown as path, with everything in it; true when it is gone.
    bool MyDeleteDirectory(int parent, const QString &name, const QString &path, bool recycle);

private:
    struct Pending
    {
        QString relative; // the folder, below the item's roots
        QString name;
        platform::EntryKind kind;
        quint64 size;
        bool recycle;
    };
    // What the source folder holds under name at this moment.
    enum class InSource { Absent, Folder, NotFolder, Unknown };
    static InSource SourceHolds(int sourceFolder, const QString &name);
    void Delete(int folder, const QString &folderPath, const platform::DirectoryEntry &entry, bool recycle);
    // The files below the folder name of parent that a deletion would trash, each listed in the plan when
    // record is set; nothing when the folder may not be deleted.
    std::optional<quint64> FilesBelow(int parent, const QString &name, const QString &path, bool record);
    void deletefoldercontents(int folder, const QString &path, bool recycle);
    // The first attempt, then one more after the read-only bit was cleared; counted either way, a failure
    // listed. logSecond: how a deletion at the second attempt is logged.
    void DeleteWithRetry(int folder, const QString &name, const QString &path, platform::EntryKind kind,
                         quint64 size, bool recycle, bool inFolder);
    int DeleteEntry(int folder, const QString &name, const QString &path, platform::EntryKind kind,
                    bool recycle, QString *reason);
    // A deletion done by a run that writes, for its plan.
    void RecordDone(PlannedKind kind, const QString &path, quint64 size);
    void CountFailedDeletion(const QString &path, int error, const QString &reason);
    bool MayDeleteFolder(int parent, const QString &name, int folder);

    RunFeedback &feedback_;
    platform::WrittenFileSystems &written_;
    std::unique_ptr<platform::Trash> trash_;
    const std::set<platform::FileIdentity> *neverDeleted_ = nullptr;

    int guardPercent_ = 0;
    GuardQuestion guardQuestion_;
    PlannedActions *plan_ = nullptr;
    bool writes_ = true;
    std::vector<Pending> pending_;
    quint64 toTrash_ = 0;  // files the noted deletions trash
    quint64 inBackup_ = 0; // files the destination holds, as far as the walk has seen
};

} // namespace tessel::engine
