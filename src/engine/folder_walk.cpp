#include "common/paths.h"
#include "common/system_error.h"
#include "common/text_format.h"
#include "engine/folder_engine.h"
#include "engine/folder_engine_internal.h"
#include "log/backup_log.h"
#include "platform/file_metadata.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"
#include "platform/wildcard.h"

#include <cerrno>

namespace tessel::engine {
namespace {

using platform::DirectoryEntry;
using platform::EntryKind;

bool IsExistingFolder(const QString &path)
{
    return FolderExists(path);
}

bool IsExistingFile(const QString &path)
{
    const auto status = platform::StatNoFollow(path);
    return status && status->kind != EntryKind::Folder;
}

// Everything up to and including the last "/".
QString FolderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString LastName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A folder path as it is named in a failure text: without a trailing "/" unless it is the root.
QString FolderText(const QString &folder)
{
    const QString stripped = StripBackslash(folder);
    return stripped.isEmpty() ? folder : stripped;
}

} // namespace

void FolderEngine::process(const QString &sourceArgument, const QString &destArgument, quint8 copytype,
                           bool recurse, quint8 propagateArgument, bool keepprev, bool forcetimestamp)
{
    folderqueue_.clear();
    QString source = sourceArgument;
    QString dest = destArgument;
    if (source.isEmpty() || dest.isEmpty())
        return;
    if (!SourceIsThere(source))
        return;

    // The run may have started afresh since the last item: remember only what this run has listed.
    failedFolderTexts_.clear();
    for (const QString &entry : std::as_const(counters_.failedentries))
        if (entry.startsWith(QLatin1String("Folder: ")))
            failedFolderTexts_.insert(entry.toCaseFolded());
    copyingShown_ = false;
    fileLabelEmpty_ = false;
    progress_ = -1;

    typedDest_ = StripBackslash(dest).isEmpty() ? QStringLiteral("/") : StripBackslash(dest);
    destinationRoot_.clear();
    copiesOfLinkedFiles_.clear();
    stampSuffix_ = keepprev ? QLatin1String(kStampSuffixPrefix) + DateTimeStamp() : QString();

    bool propagate = propagateArgument != 0;
    QString pattern = QLatin1String(kAllEntriesPattern);
    if (!IsExistingFolder(source)) {
        pattern = LastName(source);
        source = FolderPart(source);
        if (platform::HasWildcard(pattern)) {
            propagate = false;
        } else {
            propagate = false;
            recurse = false;
        }
    }

    folderqueue_.push_back(source);
    const bool sourceIsFolder = IsExistingFolder(source);
    // Listing ahead is only sound while the walk's writes cannot land in folders still to be listed.
    if (workers_ > 1 && recurse && !TreesOverlap(source, typedDest_)) {
        // Only the files within the last day are looked at in a latest-only run: no data is read ahead.
        const DataReadAhead readAhead = counters_.latestonly ? DataReadAhead::None
                                        : copytype == 0      ? DataReadAhead::AllFiles
                                                             : DataReadAhead::NewerFiles;
        lookAhead_ =
            std::make_unique<FolderLookAhead>(workers_, platform::CurrentProcessPriority(), readAhead);
        lookAhead_->Hold(workersHeld_);
    }
    const auto takeChangedMarker = [this](QString &entry) {
        if (counters_.latestonly && entry.endsWith(QLatin1Char('|')) &&
            entry.endsWith(QLatin1String(kChangedFolderMarker))) {
            entry.chop(qsizetype(sizeof kChangedFolderMarker) - 1);
            return true;
        }
        return false;
    };
    const auto destinationOf = [&](const QString &entry) {
        QString rest = entry.mid(source.size());
        if (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        return JoinPath(dest, rest);
    };
    for (bool first = true; !folderqueue_.empty(); first = false) {
        QString entry = std::move(folderqueue_.front());
        folderqueue_.pop_front();
        const bool changedroot = takeChangedMarker(entry);

        QString destfolder;
        if (first && sourceIsFolder) {
            destfolder = StripBackslash(JoinPath(dest, LastName(source)));
            if (destfolder.isEmpty())
                destfolder = QStringLiteral("/");
            if (keepprev && (copytype == 0 || forcetimestamp))
                destfolder += stampSuffix_;
            dest = destfolder;
            destinationRoot_ = destfolder;
        } else if (first) {
            destfolder = dest;
        } else {
            destfolder = destinationOf(entry);
        }

        if (lookAhead_ && !first)
            nextListings_ = lookAhead_->Take([this] { LetMessagesRun(); }, std::chrono::milliseconds(10));
        const size_t queuedBefore = folderqueue_.size();
        if (EnsureDestinationFolder(destfolder, entry))
            MyCompareAndCopyFilesInFolder(entry, destfolder, pattern, copytype, recurse, true, propagate,
                                          keepprev, changedroot, first);
        nextListings_.reset();
        if (counters_.stoprequested)
            break;
        for (size_t i = queuedBefore; lookAhead_ && i < folderqueue_.size(); ++i) {
            QString subfolder = folderqueue_[i];
            takeChangedMarker(subfolder);
            lookAhead_->Add(AddBackslash(subfolder), destinationOf(subfolder));
        }
    }
    lookAhead_.reset();
}

bool FolderEngine::SourceIsThere(const QString &source)
{
    if (IsExistingFile(source) || IsExistingFolder(source))
        return true;
    // A pattern may match nothing in a folder that is there; a named folder or file must exist, or an
    // unmounted drive would pass for a backup with nothing to do.
    const bool pattern = platform::HasWildcard(LastName(source));
    if (pattern && IsExistingFolder(FolderPart(source)))
        return true;
    int error = ENOENT;
    if (platform::StatNoFollow(pattern ? FolderPart(source) : source, &error))
        error = pattern ? ENOTDIR : ENOENT;
    ++counters_.foldersfailed;
    counters_.failedentries.append(QStringLiteral("Folder: ") + source + QStringLiteral("    - [") +
                                   SystemErrorText(error) + QLatin1Char(']'));
    return false;
}

int FolderEngine::MakeDestinationFolder(const QString &folder, const QString &sourceFolder)
{
    return MakeDestinationFolder(folder, sourceFolder, platform::EntryExists(folder));
}

int FolderEngine::MakeDestinationFolder(const QString &folder, const QString &sourceFolder, bool exists)
{
    // The destination the user typed is followed as named, as a link to another drive may well be meant;
    // below it every folder is the walk's own, and a link there would send copies and deletions elsewhere.
    const QString base = AddBackslash(typedDest_);
    const bool below = folder.startsWith(base);
    if (!sourceFolder.isEmpty() && !exists) {
        // A new folder is made complete with the source folder's attributes, ACLs, owner and mode; the
        // levels above it, which have no source folder here, are plain folders.
        const QString parent = StripBackslash(folder).section(QLatin1Char('/'), 0, -2);
        if (!parent.isEmpty()) {
            const int parentError = below ? platform::MakeRealFolderBelow(typedDest_, parent.mid(base.size()))
                                          : platform::MakeFolderPath(parent);
            if (parentError)
                return parentError;
        }
        const int error = platform::MakeFolderLike(sourceFolder, folder);
        if (error != ENOTDIR) // ENOTDIR: something took the name meanwhile, dealt with below
            return error;
    }
    if (below)
        return platform::MakeRealFolderBelow(typedDest_, folder.mid(base.size()));
    return platform::MakeRealFolderBelow(folder, QString());
}

bool FolderEngine::EnsureDestinationFolder(const QString &folder, const QString &sourceFolder)
{
    // One look serves both: whether to make the folder, and whether this run writes to its file system.
    const bool existed = platform::EntryExists(folder);
    if (MakeDestinationFolder(folder, sourceFolder, existed) == 0) {
        if (!existed)
            writtenFileSystems_.Note(folder);
        return true;
    }
    ++counters_.foldersfailed;
    AddFailedFolder(QStringLiteral("Folder: ") + folder);
    return false;
}

void FolderEngine::MyCompareAndCopyFilesInFolder(const QString &rootfolderArgument, const QString &destfolder,
                                                 const QString &pattern, quint8 copytype, bool recurse,
                                                 bool recycle, bool propagate, bool keepprev,
                                                 bool changedroot, bool isSourceRoot)
{
    Folder folder;
    if (counters_.latestonly)
        propagate = false;
    if (rootfolderArgument.isEmpty() || !IsExistingFolder(rootfolderArgument))
        return;
    const QString rootfolder = AddBackslash(rootfolderArgument);

    // One listing serves the deletion phase, the file loop and the subfolder scan. A folder that cannot
    // be listed completely is a failure, never an empty folder: nothing is deleted or copied for it.
    int error = 0;
    if (nextListings_ && nextListings_->source == rootfolder) {
        folder.entries = std::move(nextListings_->entries);
        error = nextListings_->sourceError;
        folder.destination = std::move(nextListings_->destination);
        folder.destinationByName = std::move(nextListings_->destinationByName);
    } else {
        error = platform::ListDirectory(rootfolder, platform::ListDetail::FullStatus, folder.entries);
    }
    if (error) {
        ++counters_.foldersfailed;
        counters_.failedentries.append(QStringLiteral("Folder: ") + FolderText(rootfolder) +
                                       QStringLiteral("    - [") + SystemErrorText(error) + QLatin1Char(']'));
        return;
    }

    if (!folder.stopped && propagate && !keepprev)
        DeletionPhase(rootfolder, destfolder, folder, recurse, recycle, isSourceRoot);

    const bool everyName = pattern == QLatin1String(kAllEntriesPattern);
    for (const DirectoryEntry &entry : folder.entries) {
        if (folder.stopped)
            break;
        if (entry.status.kind == EntryKind::Folder)
            continue;
        if (!everyName && !platform::MatchesWildcard(entry.name, pattern))
            continue;
        if (entry.status.kind == EntryKind::Other) {
            // Reading a FIFO would block the run for good, and a device has no content to back up.
            if (log_.verboselogging())
                log_.writelog(QStringLiteral("Passed over ") + rootfolder + entry.name +
                              QStringLiteral("    - [not a regular file]"));
            continue;
        }
        if (counters_.latestonly && IsOlderThanLatestOnlyWindow(entry.status.mtime))
            continue;

        CopyMatchingFile(rootfolder, destfolder, entry, copytype, keepprev, folder);

        ++counters_.filesprocessed;
        if (counters_.filesprocessed % kFilesLabelEvery == 0)
            view_.updatenumfileslabel(counters_.filesprocessed);
        SetProgress(0);
        ClearFileLabel();
        checkstop(folder);
        // A copy that failed for lack of space ends this folder's files; its subfolders still get a turn.
        if (counters_.lowdiskfile)
            break;
    }

    if (!folder.stopped && recurse)
        QueueSubfolders(rootfolder, folder, changedroot);
}

void FolderEngine::CopyMatchingFile(const QString &rootfolder, const QString &destfolder,
                                    const DirectoryEntry &entry, quint8 copytype, bool keepprev,
                                    const Folder &folder)
{
    const QString sourcePath = rootfolder + entry.name;
    const QString destinationName = JoinPath(destfolder, entry.name);
    if (!shouldcopy(entry, destinationName, copytype, folder)) {
        ++counters_.filesskipped;
        RememberUpToDateCopy(destinationName, entry);
        return;
    }
    if (keepprev) {
        bool newerThanCopy = false;
        if (copytype != 0) {
            const auto existing = platform::StatNoFollow(destinationName);
            newerThanCopy = existing && existing->kind != EntryKind::Folder &&
                            platform::PackedLocalDateTime(entry.status.mtime) >
                                platform::PackedLocalDateTime(existing->mtime);
        }
        if (copytype == 0 || newerThanCopy) {
            QString target = destfolder;
            if (copytype != 0) {
                target = timestampedfolder(destfolder, destinationRoot_, stampSuffix_);
                MakeDestinationFolder(target, rootfolder);
            }
            CopyOrLink(sourcePath, JoinPath(target, entry.name), entry);
            return;
        }
    }
    CopyOrLink(sourcePath, destinationName, entry);
}

bool FolderEngine::shouldcopy(const DirectoryEntry &source, const QString &destination, quint8 copytype,
                              const Folder &folder)
{
    showcopying(QStringLiteral("Comparing"));
    LetMessagesRun();
    if (copytype == 0)
        return true;
    // A name the listing ahead did not see is still asked for: a destination that ignores letter case
    // answers for it under another spelling.
    std::optional<platform::FileStatus> existing;
    const auto listed = folder.destinationByName.constFind(source.name);
    if (folder.destination && listed != folder.destinationByName.cend())
        existing = *listed;
    else
        existing = platform::StatNoFollow(destination);
    bool copy = true;
    // A link where a file belongs (or a file where a link does) is no copy of it, however new.
    if (existing && existing->kind == source.status.kind)
        copy = platform::PackedLocalDateTime(existing->mtime) <
               platform::PackedLocalDateTime(source.status.mtime);
    LetMessagesRun();
    return copy;
}

void FolderEngine::QueueSubfolders(const QString &rootfolder, Folder &folder, bool changedroot)
{
    // The scan runs to its end even after a stop; the walk itself ends after this folder.
    for (const DirectoryEntry &entry : folder.entries) {
        if (entry.status.kind != EntryKind::Folder)
            continue;
        if (!counters_.latestonly) {
            folderqueue_.push_back(rootfolder + entry.name);
        } else {
            if (!changedroot && IsOlderThanLatestOnlyWindow(entry.status.mtime))
                continue;
            folderqueue_.push_back(rootfolder + entry.name + QLatin1String(kChangedFolderMarker));
        }
        checkstop(folder);
    }
}

} // namespace tessel::engine
