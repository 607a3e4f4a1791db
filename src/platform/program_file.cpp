#include "platform/program_file.h"

#include "platform/file_name_codec.h"

#include <climits>
#include <unistd.h>

namespace tessel::platform {

QString RunningProgramFile()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A name that fills the buffer may have been cut short.
    if (length <= 0 || length == ssize_t(sizeof buffer))
        return {};
    return DecodeFileName(buffer, length);
}

} // namespace tessel::platform
