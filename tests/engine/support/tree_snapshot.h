#pragma once

#include <QByteArray>

#include <map>
#include <string>

// Everything below a folder, names as bytes, as one comparable map: kind and mode, size, modification
// time to the nanosecond, number of names, and content (by digest) or link target. Two snapshots that are
// equal show that nothing was written, changed, linked, added or removed.
namespace tessel::test {

using TreeSnapshot = std::map<QByteArray, QByteArray>;

struct SnapshotOptions
{
    bool trashInfo = false;   // info files compared by where their entry came from, not when it went
    bool folderTimes = false; // folder modification times too
};

TreeSnapshot Snapshot(const QByteArray &root, SnapshotOptions options = {});

// A trash (files/ and info/) by where each entry came from, as its info file records it, whatever name
// it got in the trash: the entry's snapshot text, or its info file's name when it has no entry.
TreeSnapshot TrashSnapshot(const QByteArray &trash);

// The entries in which two snapshots differ, one line each; empty when they are the same.
std::string Difference(const TreeSnapshot &first, const TreeSnapshot &second);

// True when some file below root holds marker.
bool AnyFileHolds(const QByteArray &root, const QByteArray &marker);

} // namespace tessel::test
