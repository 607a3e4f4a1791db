/*
 * Collects a run's planned actions in one flat list, each tagged with the index of the current
 * item and of its folder in a list that holds each folder once. Reasons are kept apart, keyed by
 * action index, and counts and bytes per kind are running totals.
 */
#include "engine/planned_actions.h"

namespace tessel::engine {

void PlannedActions::StartItem(const QString &title)
{
    items_.push_back(PlannedItem{title});
}

quint32 PlannedActions::FolderIndex(const QString &folder)
{
    // Checks the last folder before the hash: consecutive actions mostly share one. With folders_
    // {"/a","/b"}, "/b" gives 1 at once.
    if (!folders_.empty() && folders_.back() == folder)
        return quint32(folders_.size() - 1);
    const auto known = folderIndex_.constFind(folder);
    if (known != folderIndex_.cend())
        return *known;
    const auto index = quint32(folders_.size());
    folders_.push_back(folder);
    folderIndex_.insert(folder, index);
    return index;
}

void PlannedActions::Add(PlannedKind kind, const QString &folder, const QString &name, quint64 size,
                         const QString &reason)
{
    // An action added before any item opens an untitled one, so items_.size() - 1 never wraps.
    if (items_.empty())
        StartItem(QString());
    // actions_.size() is the index this action is about to take.
    if (!reason.isEmpty())
        reasons_.insert(actions_.size(), reason);
    actions_.push_back({kind, quint32(items_.size() - 1), FolderIndex(folder), name, size});
    ++counts_[std::size_t(kind)];
    bytes_[std::size_t(kind)] += size;
}

QString PlannedActions::PathOf(const PlannedAction &action) const
{
    const QString &folder = folders_[action.folder];
    if (action.name.isEmpty())
        return folder;
    // A folder such as "/" already ends in a slash and gets no second one.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + action.name;
    return folder + QLatin1Char('/') + action.name;
}

} // namespace tessel::engine
