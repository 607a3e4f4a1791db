/*
 * Deletes the older timestamped siblings of the copy a run just made. It first checks that the new
 * copy's name is itself a valid stamp name, so that its base name is known. It then lists the
 * folders in the parent through one held descriptor and lets StampedFoldersToRemove choose the
 * candidates. Each removal is recorded in the log, the counters and the written file systems.
 */
#include "engine/stamped_copy_removal.h"

#include "common/paths.h"
#include "common/system_error.h"
#include "engine/stamped_folder_names.h"
#include "log/backup_log.h"
#include "platform/directory_listing.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"

#include <vector>

namespace tessel::engine {

int RemoveOldStampedCopies(const QString &madeNow, const RetentionRule &rule, const QDateTime &now,
                           log::BackupLog &log, truncounters &counters, platform::WrittenFileSystems &written)
{
    if (rule.KeepsEverything())
        return 0;
    const QString made = StripBackslash(madeNow);
    const QString parent = ParentFolder(made);
    const QString madeName = LastName(made);
    // Testing separator <= 0 rejects a name that begins with the separator, which would leave no
    // base name. The stamp check then makes sure the new copy really is a stamped name of that
    // base.
    const qsizetype separator = madeName.lastIndexOf(QLatin1String(kStampSeparator));
    if (parent.isEmpty() || separator <= 0 || !StampOfFolderName(madeName, madeName.left(separator)))
        return 0;
    const QString baseName = madeName.left(separator);

    // The folder the user chose to hold the copies is followed as typed; nothing below it is.
    platform::FolderHandle folder;
    std::vector<platform::DirectoryEntry> entries;
    // If the folder cannot be opened or listed, nothing is removed and no failure is counted.
    if (platform::OpenFolderAsTyped(parent, folder) != 0 ||
        platform::ListDirectory(folder.fd(), parent, platform::ListDetail::KindOnly, entries) != 0)
        return 0;
    QStringList folders;
    for (const platform::DirectoryEntry &entry : entries)
        if (entry.status.kind == platform::EntryKind::Folder)
            folders.append(entry.name);

    int removed = 0;
    // madeName is passed so that the chooser can leave out the copy this run made.
    for (const QString &name : StampedFoldersToRemove(folders, baseName, rule, now, madeName)) {
        // Stop is checked before each removal; copies already removed stay removed.
        if (counters.stoprequested)
            break;
        // The entry is looked up again through the held descriptor, because the listing may be out
        // of date by now.
        const auto status = platform::StatAt(folder.fd(), name);
        if (!status || status->kind != platform::EntryKind::Folder)
            continue; // no longer the folder that was listed
        const QString path = JoinPath(parent, name);
        const int error = platform::RemoveTreeAt(folder.fd(), name);
        // This is noted even after an error, since a partial removal has still written to that
        // file system.
        written.Note(folder.fd(), parent);
        if (error != 0) {
            // The failure text uses the report's "Folder: <path>    - [reason]" form, which the
            // terminal report keeps on one line.
            ++counters.foldersfailed;
            counters.failedentries.append(QStringLiteral("Folder: ") + path +
                                          QStringLiteral("    - [not removed: ") + SystemErrorText(error) +
                                          QLatin1Char(']'));
            continue;
        }
        log.writelog(QStringLiteral("Removed old timestamped copy ") + path);
        ++removed;
    }
    return removed;
}

} // namespace tessel::engine
