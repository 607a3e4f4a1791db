#include "platform/process_priority.h"

#include <cerrno>
#include <cstring>
#include <linux/ioprio.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessel::platform {
namespace {

// glibc has no wrappers for the I/O priority calls. "Who" 0 with IOPRIO_WHO_PROCESS is the calling thread.
int SetIoPriority(int ioPriority)
{
    return static_cast<int>(syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, ioPriority));
}

int IoPriorityClass()
{
    const long value = syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0);
    return value < 0 ? -1 : static_cast<int>(IOPRIO_PRIO_CLASS(value));
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct StartingPriority
{
    bool known = false;
    int ioPriority = IOPRIO_PRIO_VALUE(IOPRIO_CLASS_NONE, 0);
    int cpuPolicy = SCHED_OTHER;
};

StartingPriority &Starting()
{
    static StartingPriority starting;
    return starting;
}

} // namespace

void RememberStartingPriority()
{
    StartingPriority &starting = Starting();
    const long io = syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0);
    const int policy = sched_getscheduler(0);
    // Only the ordinary policies are returned to; a real-time start is not ours to keep.
    const bool ordinary = policy == SCHED_OTHER || policy == SCHED_BATCH || policy == SCHED_IDLE;
    starting.ioPriority = io < 0 ? IOPRIO_PRIO_VALUE(IOPRIO_CLASS_NONE, 0) : static_cast<int>(io);
    starting.cpuPolicy = ordinary ? policy : SCHED_OTHER;
    starting.known = true;
}

QString SetProcessPriority(ProcessPriority priority)
{
    if (!Starting().known)
        RememberStartingPriority();
    const bool low = priority == ProcessPriority::Low;
    const StartingPriority &starting = Starting();
    if (SetIoPriority(low ? IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0) : starting.ioPriority) != 0)
        return ErrorText(errno);
    sched_param parameters{};
    parameters.sched_priority = 0;
    // From the idle CPU policy only root could go to batch; such a start stays where it is.
    const int lowPolicy = starting.cpuPolicy == SCHED_IDLE ? SCHED_IDLE : SCHED_BATCH;
    if (sched_setscheduler(0, low ? lowPolicy : starting.cpuPolicy, &parameters) != 0)
        return ErrorText(errno);
    return QString();
}

ProcessPriority CurrentProcessPriority()
{
    const bool lowCpu = sched_getscheduler(0) == SCHED_BATCH;
    const bool lowIo = IoPriorityClass() == IOPRIO_CLASS_IDLE;
    return lowCpu && lowIo ? ProcessPriority::Low : ProcessPriority::High;
}

} // namespace tessel::platform
