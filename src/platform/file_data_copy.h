#pragma once

#include "platform/file_copy.h"

#include <sys/stat.h>

// The data half of a copy, used by file_copy.cpp: the kernel copies where it can, a buffer where it
// cannot, and a file with holes gets only its data regions, so that the copy is as sparse as its source.
namespace tessel::platform {

// Copies the data of in (whose status is info) into the empty out. Returns 0, -1 when progress asked to
// cancel, or an errno.
int CopyFileData(int in, int out, const struct stat &info, const QString &destination,
                 const CopyProgress &progress);

} // namespace tessel::platform
