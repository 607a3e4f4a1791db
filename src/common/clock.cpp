/*
 * Gives "now" from a replaceable function kept in a function-local static, falling back to the
 * system clock whenever that function is empty.
 */
#include "common/clock.h"

namespace tessel {
inline namespace common {
namespace {

std::function<QDateTime()> &TestClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime CurrentDateTime()
{
    const auto &clock = TestClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClockForTesting(std::function<QDateTime()> clock)
{
    TestClock() = std::move(clock);
}

} // namespace common
} // namespace tessel
