#pragma once

#include <QByteArray>

// Writing to and closing a file held by descriptor.
namespace tessel::platform {

// Writes all size bytes from data, going on after a short write or a signal. Returns 0 or an errno (ENOSPC
// when the system takes nothing more without saying why).
int WriteAll(int fd, const char *data, qsizetype size);
inline int WriteAll(int fd, const QByteArray &bytes)
{
    return WriteAll(fd, bytes.constData(), bytes.size());
}

// Writes bytes in one write call (tried again only when a signal came before anything was written), so
// that on a descriptor opened for appending they land whole, never interleaved with another writer's.
// written receives the count written, which falls short on a full disk. Returns 0 or an errno.
int WriteInOneCall(int fd, const QByteArray &bytes, qsizetype &written);

// Closes fd. Returns 0 or an errno: some file systems report a late write error only here.
int CloseFile(int fd);

} // namespace tessel::platform
