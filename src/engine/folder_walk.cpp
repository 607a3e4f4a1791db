#include "common/paths.h"
#include "common/system_error.h"
#include "common/text_format.h"
#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"
#include "platform/wildcard.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::engine {
namespace {

using platform::EntryKind;
using platform::FileIdentity;
using platform::FolderHandle;

bool IsExistingFolder(const QString &path)
{
    return FolderExists(path);
}

bool IsExistingFile(const QString &path)
{
    const auto status = platform::StatNoFollow(path);
    return status && status->kind != EntryKind::Folder;
}

FileIdentity IdentityOf(const FolderHandle &folder)
{
    FileIdentity identity;
    platform::IdentityOf(folder.fd(), identity);
    return identity;
}

// The folder held by fd and every folder above it, climbing by "..", which no link can redirect.
std::set<FileIdentity> FolderAndAbove(int fd)
{
    std::set<FileIdentity> found;
    FolderHandle current(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    for (int level = 0; current.isOpen() && level < 4096; ++level) {
        FileIdentity identity;
        if (!platform::IdentityOf(current.fd(), identity) || !found.insert(identity).second)
            break;
        current = FolderHandle(::openat(current.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return found;
}

} // namespace

void FolderEngine::process(const QString &sourceArgument, const QString &destArgument, quint8 copytype,
                           bool recurse, quint8 propagateArgument, bool keepprev, bool forcetimestamp)
{
    folderqueue_.clear();
    QString source = sourceArgument;
    const QString &dest = destArgument;
    if (source.isEmpty() || dest.isEmpty())
        return;
    if (!SourceIsThere(source))
        return;
    feedback_.StartItem();
    hardLinks_.Clear();
    stampedRootMade_.clear();

    ItemWalk item;
    ItemSettings &settings = item.settings;
    settings.copytype = copytype;
    settings.recurse = recurse;
    settings.propagate = propagateArgument != 0;
    settings.keepprev = keepprev;
    settings.forcetimestamp = forcetimestamp;
    item.stampSuffix = keepprev ? QLatin1String(kStampSuffixPrefix) + DateTimeStamp() : QString();
    const bool sourceIsFolder = IsExistingFolder(source);
    if (!sourceIsFolder) {
        settings.pattern = LastName(source);
        source = AddBackslash(ParentFolder(source));
        settings.propagate = false;
        if (!platform::HasWildcard(settings.pattern))
            settings.recurse = false;
    }
    // A folder's copy stands for the whole folder; a pattern's copy holds only some of its files.
    item.carryFolderTimes = settings.everyName();

    if (!OpenItemRoots(item, source, dest, sourceIsFolder))
        return;
    deletion_.StartItem(&item.sourceAndAbove);
    if (workers_ > 1 && settings.recurse) {
        // Only the files within the last day are looked at in a latest-only run: no data is read ahead.
        // A preview reads no file's data.
        const DataReadAhead readAhead = feedback_.counters().latestonly || !writes_ ? DataReadAhead::None
                                        : copytype == 0                             ? DataReadAhead::AllFiles
                                                        : DataReadAhead::NewerFiles;
        lookAhead_ =
            std::make_unique<FolderLookAhead>(workers_, platform::CurrentProcessPriority(),
                                              LookAheadRoots{item.source.root(), item.sourceRoot,
                                                             item.destination.root(), item.destinationRoot},
                                              readAhead, settings.pattern);
        lookAhead_->Hold(workersHeld_);
    }
    WalkQueue(item);
    lookAhead_.reset();
    // The mirror's deletions, once the guard has seen them all; the folders they were in get their
    // source folders' times again.
    const std::vector<QString> deletedIn = deletion_.Finish(item);
    if (!deletedIn.empty())
        feedback_.ClearFileLabel(); // the last deletion's name is no file the run is still at
    for (const QString &relative : deletedIn) {
        int error = 0;
        const SharedFolder sourceFolder = item.source.Open(relative, error);
        const auto times = sourceFolder ? platform::StatOfDescriptor(sourceFolder->fd()) : std::nullopt;
        if (times && !feedback_.counters().stoprequested && item.carryFolderTimes)
            SetFolderTimes(item, DestinationTree::Main, FolderTimes{relative, times->atime, times->mtime});
    }
    // The stamped tree's folders got their last entries; the deepest first, as setting a folder's times
    // changes nothing above it.
    if (!feedback_.counters().stoprequested && item.carryFolderTimes && writes_)
        for (auto made = item.stampedFoldersMade.rbegin(); made != item.stampedFoldersMade.rend(); ++made)
            SetFolderTimes(item, DestinationTree::Stamped, *made);
    deletion_.EndItem();
}

void FolderEngine::WalkQueue(ItemWalk &item)
{
    folderqueue_.push_back(QueuedFolder{});
    while (!folderqueue_.empty()) {
        const QueuedFolder queued = std::move(folderqueue_.front());
        folderqueue_.pop_front();
        std::optional<FolderListings> listings;
        if (lookAhead_ && !queued.relative.isEmpty())
            listings = lookAhead_->Take(
                queued.relative, [this] { feedback_.LetMessagesRun(); }, std::chrono::milliseconds(10));
        const size_t queuedBefore = folderqueue_.size();
        MyCompareAndCopyFilesInFolder(item, queued, std::move(listings));
        if (feedback_.counters().stoprequested)
            break;
        // The parent's last folder has been made: nothing more is written into the parent.
        if (queued.completesParent && item.carryFolderTimes)
            SetFolderTimes(item, DestinationTree::Main, *queued.completesParent);
        for (size_t i = queuedBefore; lookAhead_ && i < folderqueue_.size(); ++i)
            lookAhead_->Add(folderqueue_[i].relative);
    }
}

bool FolderEngine::SourceIsThere(const QString &source)
{
    truncounters &counters = feedback_.counters();
    if (IsExistingFile(source) || IsExistingFolder(source))
        return true;
    // A pattern may match nothing in a folder that is there; a named folder or file must exist, or an
    // unmounted drive would pass for a backup with nothing to do.
    const bool pattern = platform::HasWildcard(LastName(source));
    if (pattern && IsExistingFolder(AddBackslash(ParentFolder(source))))
        return true;
    int error = ENOENT;
    if (platform::StatNoFollow(pattern ? AddBackslash(ParentFolder(source)) : source, &error))
        error = pattern ? ENOTDIR : ENOENT;
    ++counters.foldersfailed;
    counters.failedentries.append(QStringLiteral("Folder: ") + source + QStringLiteral("    - [") +
                                  SystemErrorText(error) + QLatin1Char(']'));
    if (plan_)
        plan_->Add(PlannedKind::Unreadable, FolderText(source), QString(), 0, SystemErrorText(error));
    return false;
}

bool FolderEngine::OpenItemRoots(ItemWalk &item, const QString &source, const QString &dest,
                                 bool sourceIsFolder)
{
    truncounters &counters = feedback_.counters();
    const ItemSettings &settings = item.settings;
    item.sourceRoot = AddBackslash(source);
    const QString typedDestination =
        StripBackslash(dest).isEmpty() ? QStringLiteral("/") : StripBackslash(dest);
    // The destination root: the source folder's name inside dest, or dest itself for a source that ends in
    // "/"; a plain copy with a stamp stamps it. Patterns and single files go into dest as given.
    const bool stampedRoot = settings.keepprev && (settings.copytype == 0 || settings.forcetimestamp);
    item.destinationRoot = dest;
    if (sourceIsFolder) {
        item.destinationRoot = StripBackslash(JoinPath(dest, LastName(source)));
        if (item.destinationRoot.isEmpty())
            item.destinationRoot = QStringLiteral("/");
        if (stampedRoot)
            item.destinationRoot += item.stampSuffix;
    }
    if (settings.keepprev && !stampedRoot)
        item.stampedRoot = timestampedfolder(item.destinationRoot, item.destinationRoot, item.stampSuffix);

    FolderHandle sourceFolder;
    if (const int error = platform::OpenFolderAsTyped(source, sourceFolder)) {
        ++counters.foldersfailed;
        counters.failedentries.append(QStringLiteral("Folder: ") + FolderText(item.sourceRoot) +
                                      QStringLiteral("    - [") + SystemErrorText(error) + QLatin1Char(']'));
        if (plan_)
            plan_->Add(PlannedKind::Unreadable, FolderText(item.sourceRoot), QString(), 0,
                       SystemErrorText(error));
        return false;
    }
    // The destination as typed is followed, links included, and made with its parents when missing: a
    // link to another drive may well be meant. The destination root is its own folder inside it (or, for
    // a stamped copy of a source ending in "/", beside it); below that every folder is the walk's own.
    const QString rootPath = FolderText(item.destinationRoot);
    const bool rootIsTyped = rootPath == typedDestination;
    const QString typedParent = rootIsTyped ? typedDestination : ParentFolder(rootPath);
    FolderHandle typed, destinationFolder;
    bool typedMade = false;
    int error = platform::OpenFolderAsTyped(typedParent, typed);
    if (!writes_) {
        // A preview makes nothing: a destination a run would make is one that holds nothing yet.
        if (error == 0 && !rootIsTyped)
            error = platform::OpenFolderBelow(typed.fd(), LastName(rootPath), destinationFolder);
        else if (error == 0)
            destinationFolder = FolderHandle(::fcntl(typed.fd(), F_DUPFD_CLOEXEC, 0));
        item.destinationRootMade = error == ENOENT || error == ELOOP;
        if (item.destinationRootMade)
            error = 0;
    } else {
        if (error == ENOENT) {
            typedMade = true;
            error = platform::MakeFolderPath(typedParent);
            if (error == 0)
                error = platform::OpenFolderAsTyped(typedParent, typed);
        }
        if (error == 0 && !rootIsTyped) {
            bool made = false;
            error = platform::OpenOrMakeFolderBelow(typed.fd(), LastName(rootPath), sourceFolder.fd(),
                                                    destinationFolder, made);
            item.destinationRootMade = made;
        } else if (error == 0) {
            destinationFolder = FolderHandle(::fcntl(typed.fd(), F_DUPFD_CLOEXEC, 0));
            item.destinationRootMade = typedMade;
        }
    }
    if (error == 0 && item.destinationRootMade && writes_)
        writtenFileSystems_.Note(destinationFolder.fd(), rootPath);
    if (error != 0 || (!destinationFolder.isOpen() && !(item.destinationRootMade && !writes_))) {
        ++counters.foldersfailed;
        feedback_.AddFailedFolder(QStringLiteral("Folder: ") + item.destinationRoot);
        if (plan_)
            plan_->Add(PlannedKind::Unreadable, rootPath, QString(), 0,
                       SystemErrorText(error ? error : EBADF));
        return false;
    }
    if (stampedRoot && item.destinationRootMade && writes_)
        stampedRootMade_ = rootPath;
    if (stampedRoot && linkUnchanged_ && typed.isOpen())
        OpenPreviousStampedCopy(item, typed, LastName(rootPath));
    item.source.Reset(std::move(sourceFolder));
    item.destination.Reset(std::move(destinationFolder));
    NoteWhereTheTreesMeet(item, typedDestination);
    return true;
}

void FolderEngine::NoteWhereTheTreesMeet(ItemWalk &item, const QString &typedDestination)
{
    item.sourceRootIdentity = IdentityOf(*item.source.root());
    item.sourceAndAbove = FolderAndAbove(item.source.root()->fd());
    // The copy, and the folder the user chose to hold it, never become part of what is copied (a
    // preview's copy that a run would make is not there yet).
    item.leftOutOfSource.clear();
    if (item.destination.hasRoot())
        item.leftOutOfSource.insert(IdentityOf(*item.destination.root()));
    FolderHandle typed;
    if (platform::OpenFolderAsTyped(typedDestination, typed) == 0)
        item.leftOutOfSource.insert(IdentityOf(typed));
}

void FolderEngine::LogOnce(ItemWalk &item, const QString &text)
{
    if (item.logged.contains(text))
        return;
    item.logged.insert(text);
    feedback_.log().writelog(text);
}

void FolderEngine::SetFolderTimes(ItemWalk &item, DestinationTree tree, const FolderTimes &times)
{
    if (!writes_)
        return;
    int error = 0;
    const SharedFolder folder = item.Tree(tree).Open(times.relative, error);
    if (!folder)
        return;
    struct stat now;
    if (::fstat(folder->fd(), &now) == 0 && now.st_mtim.tv_sec == times.mtime.tv_sec &&
        now.st_mtim.tv_nsec == times.mtime.tv_nsec)
        return; // as it is already: the folder is not touched again on every run
    const timespec carried[2] = {times.atime, times.mtime};
    ::futimens(folder->fd(), carried);
}

} // namespace tessel::engine
