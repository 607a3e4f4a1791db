/*
 * Keeps up to ten positions newest first; a 1-based pointer walks them, Back toward older and
 * Forwards toward newer, stopping at either end.
 */
#include "help/viewer/jump_history.h"

#include <algorithm>

namespace tessel::help {

void JumpHistory::Clear()
{
    count_ = 0;
    pointer_ = 0;
}

void JumpHistory::Add(int position)
{
    if (count_ > 0 && position == places_[0])
        return;
    std::copy_backward(places_.begin(), places_.end() - 1, places_.end());
    count_ = std::min(count_ + 1, kSize);
    places_[0] = position;
    pointer_ = 1;
}

std::optional<int> JumpHistory::Back()
{
    if (count_ == 0)
        return std::nullopt;
    if (pointer_ < count_)
        ++pointer_;
    // After Add(100) and Add(200), Back returns 100 and again 100; Forwards then returns 200.
    return places_[std::size_t(pointer_ - 1)];
}

std::optional<int> JumpHistory::Forwards()
{
    if (count_ == 0)
        return std::nullopt;
    if (pointer_ > 1)
        --pointer_;
    return places_[std::size_t(pointer_ - 1)];
}

} // namespace tessel::help
