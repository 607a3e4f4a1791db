#include "common/paths.h"
#include "engine/folder_engine.h"
#include "engine/folder_engine_internal.h"
#include "log/backup_log.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;

// Names are bytes here: Report.doc and report.doc are two files, and a destination name stands for a
// source name only when the two are equal. A destination that ignores letter case (vfat, exFAT) still
// shows a source file renamed from Report.doc to report.doc under its old spelling; that entry is the
// renamed file's copy, so it takes the source's spelling instead of being deleted.
class CaseVariants
{
public:
    CaseVariants(const std::vector<DirectoryEntry> &source, const std::vector<DirectoryEntry> &destination,
                 bool folders)
        : source_(source)
        , destination_(destination)
        , folders_(folders)
    {}

    // True when destfolder/name stands for a source entry of another spelling because the folder looks
    // names up without regard to case; the entry then has the source's spelling, or keeps its own when
    // it could not be renamed (deleting it would delete the copy under both names).
    bool Respell(const QString &destfolder, const QString &name)
    {
        if (!built_)
            Build();
        const auto candidates = sourceByFolded_.constFind(name.toCaseFolded());
        if (candidates == sourceByFolded_.cend())
            return false;
        for (const QString &spelling : *candidates) {
            if (spelling == name || destinationNames_.contains(spelling))
                continue;
            // Asked under a third spelling where there is one: some file systems (FUSE) keep answering
            // for a name once looked up, even after the entry behind it has been renamed.
            if (!platform::EntryExists(JoinPath(destfolder, UnlistedSpelling(name, spelling))))
                return false;
            platform::RenameLetterCase(JoinPath(destfolder, name), JoinPath(destfolder, spelling));
            return true;
        }
        return false;
    }

private:
    void Build()
    {
        built_ = true;
        for (const DirectoryEntry &entry : source_)
            if ((entry.status.kind == EntryKind::Folder) == folders_)
                sourceByFolded_[entry.name.toCaseFolded()].append(entry.name);
        for (const DirectoryEntry &entry : destination_)
            destinationNames_.insert(entry.name);
    }

    // A spelling of name that differs from it, from spelling and from every listed name only in case;
    // spelling itself when there is none (a name of one letter).
    QString UnlistedSpelling(const QString &name, const QString &spelling) const
    {
        const auto unlisted = [&](const QString &candidate) {
            return candidate != name && candidate != spelling && !destinationNames_.contains(candidate) &&
                   candidate.toCaseFolded() == name.toCaseFolded();
        };
        for (const QString &candidate : {name.toUpper(), name.toLower()})
            if (unlisted(candidate))
                return candidate;
        for (qsizetype i = 0; i < name.size(); ++i) {
            QString candidate = name;
            candidate[i] = name[i].isUpper() ? name[i].toLower() : name[i].toUpper();
            if (unlisted(candidate))
                return candidate;
        }
        return spelling;
    }

    const std::vector<DirectoryEntry> &source_;
    const std::vector<DirectoryEntry> &destination_;
    bool folders_;
    bool built_ = false;
    QHash<QString, QStringList> sourceByFolded_;
    QSet<QString> destinationNames_;
};

} // namespace

bool FolderEngine::DeleteEntry(const QString &path, EntryKind kind, bool recycle)
{
    // A link is removed as a link: the trash would have to look through it to find its file system.
    if (kind == EntryKind::Link || !recycle)
        return platform::RemoveFile(path);
    return platform::MoveToTrash(path);
}

void FolderEngine::DeletionPhase(const QString &rootfolder, const QString &destfolder, Folder &folder,
                                 bool recurse, bool recycle, bool isSourceRoot)
{
    std::vector<DirectoryEntry> destination;
    platform::ListDirectory(destfolder, platform::ListDetail::KindOnly, destination);

    // A detached drive leaves its mount folder behind, empty: mirroring that would empty the backup.
    if (isSourceRoot && folder.entries.empty() && !destination.empty()) {
        ++counters_.foldersfailed;
        counters_.failedentries.append(
            QStringLiteral("Folder: ") + StripBackslash(rootfolder) +
            QStringLiteral("    - [the source folder is empty; nothing was deleted]"));
        return;
    }

    QSet<QString> sourceNames;
    sourceNames.reserve(qsizetype(folder.entries.size()));
    for (const DirectoryEntry &entry : folder.entries) {
        if (entry.status.kind == EntryKind::Folder)
            continue;
        sourceNames.insert(entry.name);
        checkstop(folder);
        if (folder.stopped)
            break;
    }

    std::vector<const DirectoryEntry *> destinationFiles;
    if (!folder.stopped) {
        for (const DirectoryEntry &entry : destination) {
            if (entry.status.kind == EntryKind::Folder)
                continue;
            destinationFiles.push_back(&entry);
            LetMessagesRun();
            checkstop(folder);
            if (folder.stopped)
                break;
        }
    }

    if (!folder.stopped) {
        CaseVariants caseVariants(folder.entries, destination, false);
        for (size_t index = 0; index < destinationFiles.size(); ++index) {
            const DirectoryEntry &entry = *destinationFiles[index];
            if (!sourceNames.contains(entry.name) && !caseVariants.Respell(destfolder, entry.name)) {
                const QString path = JoinPath(destfolder, entry.name);
                if (DeleteEntry(path, entry.status.kind, recycle)) {
                    ++counters_.filesdeleted;
                } else {
                    platform::MakeOwnerWritable(path);
                    if (DeleteEntry(path, entry.status.kind, recycle)) {
                        ++counters_.filesdeleted;
                        log_.logDeleted(path);
                    }
                }
                showcopying(QStringLiteral("Deleting: "));
                ShowFileLabel(path);
                LetMessagesRun();
            } else if (index % 10 == 0) {
                LetMessagesRun();
            }
            if (index % 100 == 0) {
                showcopying(QStringLiteral("Comparing"));
                LetMessagesRun();
                checkstop(folder);
                if (folder.stopped)
                    break;
                view_.SetLabelText(RunLabel::filelabel,
                                   (index / 100) % 2 ? QStringLiteral(".") : QStringLiteral("..."));
                fileLabelEmpty_ = false;
                LetMessagesRun();
            }
        }
    }

    if (folder.stopped || !recurse)
        return;
    QSet<QString> sourceFolders;
    for (const DirectoryEntry &entry : folder.entries) {
        if (entry.status.kind != EntryKind::Folder)
            continue;
        sourceFolders.insert(entry.name);
        checkstop(folder);
    }
    std::vector<const DirectoryEntry *> destinationFolders;
    for (const DirectoryEntry &entry : destination) {
        if (entry.status.kind != EntryKind::Folder)
            continue;
        destinationFolders.push_back(&entry);
        checkstop(folder);
    }
    if (folder.stopped)
        return;
    CaseVariants caseVariants(folder.entries, destination, true);
    for (const DirectoryEntry *entry : destinationFolders)
        if (!sourceFolders.contains(entry->name) && !caseVariants.Respell(destfolder, entry->name))
            MyDeleteDirectory(JoinPath(destfolder, entry->name), recycle);
}

bool FolderEngine::MyDeleteDirectory(const QString &path, bool recycle)
{
    if (counters_.stoprequested)
        return false;
    // Never through a link: a link in the destination may point at anything of the user's.
    if (!platform::IsRealFolder(path))
        return false;
    showcopying(QStringLiteral("Deleting: "));
    ShowFileLabel(path);
    LetMessagesRun();
    if (platform::RemoveEmptyFolder(path)) {
        ++counters_.foldersdeleted;
        log_.logDeletedFolder(path);
        return true;
    }
    deletefoldercontents(path, recycle);
    ShowFileLabel(path);
    LetMessagesRun();
    if (platform::RemoveEmptyFolder(path)) {
        ++counters_.foldersdeleted;
        return true;
    }
    return false;
}

void FolderEngine::deletefoldercontents(const QString &path, bool recycle)
{
    std::vector<DirectoryEntry> entries;
    platform::ListDirectory(path, platform::ListDetail::FullStatus, entries);
    for (const DirectoryEntry &entry : entries) {
        if (counters_.stoprequested)
            break;
        if (entry.status.kind == EntryKind::Folder)
            continue;
        const QString full = JoinPath(path, entry.name);
        if (entry.status.size > kDisplayThreshold)
            ShowFileLabel(full);
        LetMessagesRun();
        if (DeleteEntry(full, entry.status.kind, recycle)) {
            ++counters_.filesdeleted;
        } else {
            platform::MakeOwnerWritable(full);
            if (DeleteEntry(full, entry.status.kind, recycle)) {
                ++counters_.filesdeleted;
                log_.logDeletedInFolder(full);
            }
        }
    }
    for (const DirectoryEntry &entry : entries) {
        if (counters_.stoprequested)
            break;
        if (entry.status.kind != EntryKind::Folder)
            continue;
        const QString sub = JoinPath(path, entry.name);
        platform::MakeOwnerWritable(sub);
        MyDeleteDirectory(sub, recycle);
        if (platform::RemoveEmptyFolder(sub)) {
            ++counters_.foldersdeleted;
            log_.logDeletedFolder(sub);
        }
    }
}

} // namespace tessel::engine
