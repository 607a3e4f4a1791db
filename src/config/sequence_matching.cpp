#include "config/sequence_matching.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace tessel {
inline namespace config {
namespace {

// The longest run in order is worked out in a table of this many cells at most; larger middles (two
// sides that rewrote thousands of items) are matched in order greedily instead.
constexpr std::int64_t kMostOrderCells = 4'000'000;
// Likeness is rated for this many pairs at most; beyond that, what is left is added and deleted.
constexpr std::int64_t kMostLikenessPairs = 4'000'000;

struct Matches
{
    std::vector<int> sidetobase;
    std::vector<int> basetoside;

    void Pair(int side, int base)
    {
        sidetobase[side] = base;
        basetoside[base] = side;
    }
};

// The longest common subsequence of two runs of key numbers, paired in m.
void MatchLongestRun(const std::vector<int> &sideKeys, int sideStart, const std::vector<int> &baseKeys,
                     int baseStart, Matches &m)
{
    const std::size_t rows = sideKeys.size();
    const std::size_t columns = baseKeys.size();
    std::vector<std::uint32_t> table((rows + 1) * (columns + 1), 0);
    const auto cell = [&](std::size_t r, std::size_t c) -> std::uint32_t & {
        return table[r * (columns + 1) + c];
    };
    for (std::size_t r = rows; r-- > 0;) {
        for (std::size_t c = columns; c-- > 0;) {
            cell(r, c) = sideKeys[r] == baseKeys[c] ? cell(r + 1, c + 1) + 1
                                                    : std::max(cell(r + 1, c), cell(r, c + 1));
        }
    }
    std::size_t r = 0;
    std::size_t c = 0;
    while (r < rows && c < columns) {
        if (sideKeys[r] == baseKeys[c]) {
            m.Pair(sideStart + static_cast<int>(r), baseStart + static_cast<int>(c));
            ++r;
            ++c;
        } else if (cell(r + 1, c) >= cell(r, c + 1)) {
            ++r;
        } else {
            ++c;
        }
    }
}

void MatchInOrderGreedily(const std::vector<int> &sideKeys, int sideStart, const std::vector<int> &baseKeys,
                          int baseStart, Matches &m)
{
    std::size_t next = 0;
    for (std::size_t r = 0; r < sideKeys.size(); ++r) {
        for (std::size_t c = next; c < baseKeys.size(); ++c) {
            if (sideKeys[r] == baseKeys[c]) {
                m.Pair(sideStart + static_cast<int>(r), baseStart + static_cast<int>(c));
                next = c + 1;
                break;
            }
        }
    }
}

} // namespace

std::vector<int> MatchToBase(const SequenceMatching &matching)
{
    const int sides = matching.sidecount;
    const int bases = matching.basecount;
    Matches m{std::vector<int>(static_cast<std::size_t>(sides), -1),
              std::vector<int>(static_cast<std::size_t>(bases), -1)};

    // 1. The common start and end, then the longest run in order in between.
    int start = 0;
    while (start < sides && start < bases && matching.same(start, start)) {
        m.Pair(start, start);
        ++start;
    }
    int sideEnd = sides;
    int baseEnd = bases;
    while (sideEnd > start && baseEnd > start && matching.same(sideEnd - 1, baseEnd - 1)) {
        --sideEnd;
        --baseEnd;
        m.Pair(sideEnd, baseEnd);
    }
    if (sideEnd == start && baseEnd == start)
        return m.sidetobase;

    QHash<QString, int> keyNumbers;
    const auto number = [&keyNumbers](const QString &key) {
        const auto found = keyNumbers.constFind(key);
        if (found != keyNumbers.constEnd())
            return found.value();
        const int next = static_cast<int>(keyNumbers.size());
        keyNumbers.insert(key, next);
        return next;
    };
    std::vector<int> baseKeys;
    for (int b = start; b < baseEnd; ++b)
        baseKeys.push_back(number(matching.basekey(b)));
    std::vector<int> sideKeys;
    for (int s = start; s < sideEnd; ++s)
        sideKeys.push_back(number(matching.sidekey(s)));
    if (std::int64_t(sideKeys.size() + 1) * std::int64_t(baseKeys.size() + 1) <= kMostOrderCells)
        MatchLongestRun(sideKeys, start, baseKeys, start, m);
    else
        MatchInOrderGreedily(sideKeys, start, baseKeys, start, m);

    // 2. The same content elsewhere: the nearest unpaired base element with the same key.
    for (int s = start; s < sideEnd; ++s) {
        if (m.sidetobase[s] >= 0)
            continue;
        int best = -1;
        for (int b = start; b < baseEnd; ++b) {
            if (m.basetoside[b] < 0 && baseKeys[b - start] == sideKeys[s - start] &&
                (best < 0 || std::abs(b - s) < std::abs(best - s)))
                best = b;
        }
        if (best >= 0)
            m.Pair(s, best);
    }

    // 3. The likeliest pairs of what is left, likeliest first, then nearest, then in order.
    std::vector<int> openSides;
    std::vector<int> openBases;
    for (int s = start; s < sideEnd; ++s) {
        if (m.sidetobase[s] < 0)
            openSides.push_back(s);
    }
    for (int b = start; b < baseEnd; ++b) {
        if (m.basetoside[b] < 0)
            openBases.push_back(b);
    }
    if (matching.likeness &&
        std::int64_t(openSides.size()) * std::int64_t(openBases.size()) <= kMostLikenessPairs) {
        std::vector<std::tuple<int, int, int, int>> pairs; // -likeness, distance, side, base
        for (int s : openSides) {
            for (int b : openBases) {
                if (const int likeness = matching.likeness(s, b); likeness > 0)
                    pairs.emplace_back(-likeness, std::abs(b - s), s, b);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto &[negativeLikeness, distance, s, b] : pairs) {
            if (m.sidetobase[s] < 0 && m.basetoside[b] < 0)
                m.Pair(s, b);
        }
    }

    // 4. By place: right after the base element the side element before it is.
    if (matching.pairable) {
        for (int s = 0; s < sides; ++s) {
            if (m.sidetobase[s] >= 0)
                continue;
            const int b = s == 0 ? 0 : (m.sidetobase[s - 1] >= 0 ? m.sidetobase[s - 1] + 1 : -1);
            if (b >= 0 && b < bases && m.basetoside[b] < 0 && matching.pairable(s, b))
                m.Pair(s, b);
        }
    }
    return m.sidetobase;
}

} // namespace config
} // namespace tessel
