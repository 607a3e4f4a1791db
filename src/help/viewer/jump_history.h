#pragma once

#include <array>
#include <optional>

// The last ten places jumped from and to in a help page, for Back and Forwards. A place is a character
// position in the text. Back and Forwards move through the places without forgetting any; a new place
// goes in front of the newest and makes it the current one.
namespace tessel::help {

class JumpHistory
{
public:
    static constexpr int kSize = 10;

    void Clear();
    // The same place as the newest twice in a row is kept once.
    void Add(int position);
    // The place to show; none while the history is empty.
    std::optional<int> Back();
    std::optional<int> Forwards();

    int Count() const { return count_; }
    int Pointer() const { return pointer_; }                            // 1 = the newest
    int At(int index) const { return places_[std::size_t(index - 1)]; } // 1 = the newest

private:
    std::array<int, kSize> places_{};
    int count_ = 0;
    int pointer_ = 0;
};

} // namespace tessel::help
