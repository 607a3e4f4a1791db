#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// What a run would do, or did: every file it copies (new or changed), links to the item's previous
// timestamped copy, moves to the trash, every folder it removes and everything it could not read, item by
// item. A preview fills one with the run's own walk while writing nothing; a real run can fill one too, so
// the two can be laid side by side.
namespace tessel::engine {

enum class PlannedKind : quint8 {
    NewFile,       // copied, nothing of that name at the destination yet
    ChangedFile,   // copied over an older or different copy
    LinkedFile,    // unchanged since the previous timestamped copy: linked to it
    TrashedFile,   // moved to the trash by a mirror
    RemovedFolder, // a folder a mirror removes (its files are listed on their own)
    Unreadable,    // a file or folder the run could not read
};
inline constexpr int kPlannedKinds = 6;

struct PlannedAction
{
    PlannedKind kind = PlannedKind::NewFile;
    quint32 item = 0;   // index into PlannedActions::items()
    quint32 folder = 0; // the folder it is in: the source's for copies, links and what could not be read,
                        // the destination's for the trash and removed folders
    QString name;
    quint64 size = 0; // bytes; 0 for folders and what could not be read
};

// One item of the plan, and what the deletion guard made of its mirror.
struct PlannedItem
{
    QString title;
    quint64 filesToTrash = 0;  // what the mirror would move to the trash ...
    quint64 filesInBackup = 0; // ... of this many files in the item's destination
    bool guardHeld = false;    // more than the guard allows: nothing is deleted unless the user agrees
};

class PlannedActions
{
public:
    // The following actions belong to a new item.
    void StartItem(const QString &title);
    PlannedItem &CurrentItem()
    {
        if (items_.empty())
            StartItem(QString());
        return items_.back();
    }

    // folder: the full path of the folder, without a trailing "/". reason: why it could not be read.
    void Add(PlannedKind kind, const QString &folder, const QString &name, quint64 size,
             const QString &reason = QString());

    const std::vector<PlannedAction> &actions() const { return actions_; }
    const std::vector<PlannedItem> &items() const { return items_; }
    QString FolderOf(const PlannedAction &action) const { return folders_[action.folder]; }
    QString PathOf(const PlannedAction &action) const;
    // Why the action at that index could not be read; empty for the others.
    QString ReasonOf(std::size_t index) const { return reasons_.value(index); }

    quint64 Count(PlannedKind kind) const { return counts_[std::size_t(kind)]; }
    quint64 Bytes(PlannedKind kind) const { return bytes_[std::size_t(kind)]; }

    // The walk was stopped before its end: the plan is incomplete.
    bool stopped = false;

private:
    quint32 FolderIndex(const QString &folder);

    std::vector<PlannedAction> actions_;
    std::vector<PlannedItem> items_;
    // Folder paths once each: most actions of a walk come from the folder before them.
    std::vector<QString> folders_;
    QHash<QString, quint32> folderIndex_;
    QHash<std::size_t, QString> reasons_;
    std::array<quint64, kPlannedKinds> counts_{};
    std::array<quint64, kPlannedKinds> bytes_{};
};

} // namespace tessel::engine
