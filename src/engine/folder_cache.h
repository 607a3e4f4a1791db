#pragma once

#include "platform/folder_handle.h"

#include <QString>

#include <memory>
#include <vector>

// The folders below one root, opened by descriptor one level at a time without following a link, so that
// nothing along the way can lead elsewhere; and the few opened last, held for reuse. A walk breadth
// first comes to a folder's siblings one after another: each of them is opened from their common parent,
// held here, instead of from the root again.
namespace tessel::engine {

using SharedFolder = std::shared_ptr<const platform::FolderHandle>;

class FolderCache
{
public:
    explicit FolderCache(size_t capacity = 16)
        : capacity_(capacity)
    {}

    // Starts over below root (a folder opened as the user typed it).
    void Reset(platform::FolderHandle root);
    // Starts over below a root another cache holds too (another thread's, reading the same tree).
    void Reset(SharedFolder root);
    void Clear() { Reset(platform::FolderHandle()); }
    bool hasRoot() const { return root_ != nullptr; }
    const SharedFolder &root() const { return root_; }

    // The folder at relative below the root ("" is the root itself; names separated by "/"), or null with
    // error set. A folder stays open for as long as the caller holds it, whatever the cache drops.
    SharedFolder Open(const QString &relative, int &error);

    // Holds a folder the caller opened or made itself at relative.
    SharedFolder Remember(const QString &relative, platform::FolderHandle folder);

    // Drops relative and everything below it (a folder that was removed).
    void Forget(const QString &relative);

private:
    struct Held
    {
        QString relative;
        SharedFolder folder;
        quint64 used = 0;
    };
    SharedFolder Find(const QString &relative);

    size_t capacity_;
    SharedFolder root_;
    std::vector<Held> held_;
    quint64 clock_ = 0;
};

// A relative path never starts or ends with "/", so ParentFolder and LastName (common/paths.h) take it
// apart: the folder above is "" for a folder directly below the root.
QString JoinRelative(const QString &relative, const QString &name);

} // namespace tessel::engine
