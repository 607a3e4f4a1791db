#pragma once

#include <QString>

#include <functional>
#include <vector>

// Which element of an earlier list (the base) each element of a later version of it is, for a merge
// that must know what each side renamed, changed, moved, added and deleted. Elements are told apart by
// what they hold and where they stand, never by one field alone:
// 1. the same content in the same order (the common start and end, then the longest run in order);
// 2. the same content elsewhere (a move);
// 3. the likeliest changed element, as the caller rates likeness (0: cannot be the same);
// 4. an element the caller allows to be known by its place alone, where the neighbours before it match.
namespace tessel {
inline namespace config {

struct SequenceMatching
{
    int sidecount = 0;
    int basecount = 0;
    // Cheap test of equal content, tried where the lists line up.
    std::function<bool(int side, int base)> same;
    // Content as text, equal for equal content.
    std::function<const QString &(int side)> sidekey;
    std::function<const QString &(int base)> basekey;
    // How alike a changed element is to a base element; 0 when they cannot be one element.
    std::function<int(int side, int base)> likeness;
    // Whether the two may be one element by their place alone (may be empty: never).
    std::function<bool(int side, int base)> pairable;
};

// For each side element, the index of the base element it is, or -1 for an element the side added.
// No base element is given to two side elements.
std::vector<int> MatchToBase(const SequenceMatching &matching);

} // namespace config
} // namespace tessel
