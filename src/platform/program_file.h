#pragma once

#include <QString>

// The running program's own file.
namespace tessel::platform {

// The program file as the kernel names it (/proc/self/exe, links resolved); empty when the system cannot
// tell.
QString RunningProgramFile();

} // namespace tessel::platform
