#include "config/settings_sharing.h"

#include "platform/file_name_codec.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessel {
namespace {

// Another program holds the lock only while it writes a small file; far longer means it is stopped or
// hung, and the program's end must not wait for it for ever.
constexpr int kLockWaitMilliseconds = 10000;

QString GroupTitle(const tbackupgroup &group)
{
    return group.empty() ? QString() : group.front().title;
}

// The record of item itemTitle in group groupTitle, the first such when titles repeat; null when gone.
const titemrecord *FindItem(const GroupTable &table, const QString &groupTitle, const QString &itemTitle)
{
    for (int g = 0; g < table.groupcount; ++g) {
        const tbackupgroup &group = table.groups[static_cast<size_t>(g)];
        if (GroupTitle(group) != groupTitle)
            continue;
        for (size_t i = 1; i < group.size(); ++i) {
            if (group[i].title == itemTitle)
                return &group[i];
        }
        return nullptr;
    }
    return nullptr;
}

titemrecord *FindItem(GroupTable &table, const QString &groupTitle, const QString &itemTitle)
{
    return const_cast<titemrecord *>(FindItem(std::as_const(table), groupTitle, itemTitle));
}

// True when after is before set back from "only once" to "don't propagate", and nothing else.
bool OnlySetBack(const titemrecord &before, const titemrecord &after)
{
    if (before.propagatedeletions != propagateonce || after.propagatedeletions != nopropagate)
        return false;
    titemrecord unchanged = after;
    unchanged.propagatedeletions = before.propagatedeletions;
    return unchanged == before;
}

// Every item that changed between before and after only by being set back from "only once", as
// (group title, item title).
std::vector<std::pair<QString, QString>> SetBackItems(const GroupTable &before, const GroupTable &after)
{
    std::vector<std::pair<QString, QString>> items;
    for (int g = 0; g < after.groupcount; ++g) {
        const tbackupgroup &group = after.groups[static_cast<size_t>(g)];
        for (size_t i = 1; i < group.size(); ++i) {
            const titemrecord *earlier = FindItem(before, GroupTitle(group), group[i].title);
            if (earlier && OnlySetBack(*earlier, group[i]))
                items.emplace_back(GroupTitle(group), group[i].title);
        }
    }
    return items;
}

} // namespace

QString SettingsLockFileName(const QString &datafilename)
{
    return datafilename + QStringLiteral(".lock");
}

SettingsLock::SettingsLock(const QString &datafilename)
{
    const QByteArray name = platform::EncodeFileName(SettingsLockFileName(datafilename));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0)
        return;
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return;
        QThread::msleep(10);
    }
}

SettingsLock::~SettingsLock()
{
    // Closing the descriptor releases the lock; the file stays, since removing a lock file races with
    // a program about to take it.
    if (fd_ >= 0)
        ::close(fd_);
}

bool OnlyResetsSince(const ProgramState &base, const ProgramState &ours)
{
    if (base.groupcount != ours.groupcount || base.savedchecks != ours.savedchecks ||
        base.lowpriority != ours.lowpriority || base.showadvancedoptions != ours.showadvancedoptions ||
        base.verboselogging != ours.verboselogging || base.notifyonfailure != ours.notifyonfailure ||
        base.notifyonsuccess != ours.notifyonsuccess)
        return false;
    for (int g = 0; g < base.groupcount; ++g) {
        const tbackupgroup &before = base.groups[static_cast<size_t>(g)];
        const tbackupgroup &after = ours.groups[static_cast<size_t>(g)];
        if (before.size() != after.size())
            return false;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i] && (i == 0 || !OnlySetBack(before[i], after[i])))
                return false;
        }
    }
    return true;
}

ProgramState MergeWithOtherProgram(const ProgramState &base, const ProgramState &ours,
                                   const ProgramState &theirs)
{
    if (OnlyResetsSince(base, ours)) {
        // Nothing of ours but set-backs: the other program's file stands, with them applied to the items
        // that still wait for their one propagating run there.
        ProgramState merged = ours;
        static_cast<GroupTable &>(merged) = static_cast<const GroupTable &>(theirs);
        merged.lowpriority = theirs.lowpriority;
        merged.showadvancedoptions = theirs.showadvancedoptions;
        merged.verboselogging = theirs.verboselogging;
        merged.notifyonfailure = theirs.notifyonfailure;
        merged.notifyonsuccess = theirs.notifyonsuccess;
        merged.storedwindowplace = theirs.storedwindowplace;
        merged.keepstoredwindowplace = true;
        for (const auto &[groupTitle, itemTitle] : SetBackItems(base, ours)) {
            titemrecord *item = FindItem(merged, groupTitle, itemTitle);
            if (item && item->propagatedeletions == propagateonce)
                item->propagatedeletions = nopropagate;
        }
        return merged;
    }
    // The user's edits stand; the other program's set-backs apply to items this program left as read.
    ProgramState merged = ours;
    for (const auto &[groupTitle, itemTitle] : SetBackItems(base, theirs)) {
        const titemrecord *asRead = FindItem(base, groupTitle, itemTitle);
        titemrecord *item = FindItem(merged, groupTitle, itemTitle);
        if (asRead && item && *item == *asRead)
            item->propagatedeletions = nopropagate;
    }
    return merged;
}

} // namespace tessel
