/*
 * Holds one process-wide set of test fault hooks that each platform call consults, returning 0 or
 * no value when its hook is empty. SetFileFaultsForTesting replaces the whole set, so a hook left
 * out of the new set is removed.
 */
#include "platform/fault_injection.h"

namespace tessel::platform {
namespace {

FileFaults &Installed()
{
    // Built on first call, so a lookup made during another file's static initialisation still
    // finds a constructed object.
    static FileFaults faults;
    return faults;
}

} // namespace

void SetFileFaultsForTesting(FileFaults faults)
{
    Installed() = std::move(faults);
}

int InjectedCopyFault(const QString &destination, quint64 written)
{
    const auto &hook = Installed().beforeCopyChunk;
    return hook ? hook(destination, written) : 0;
}

std::optional<qint64> InjectedFreeBytes(const QString &path)
{
    const auto &hook = Installed().freeBytes;
    return hook ? hook(path) : std::nullopt;
}

int InjectedListFault(const QString &folder)
{
    const auto &hook = Installed().listFolder;
    return hook ? hook(folder) : 0;
}

int InjectedFlushFault(const QString &folder)
{
    const auto &hook = Installed().flushFileSystem;
    return hook ? hook(folder) : 0;
}

} // namespace tessel::platform
