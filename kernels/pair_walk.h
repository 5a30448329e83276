// Applies a pixel rule along one line, two columns at a time, in a loop that the compiler vectorises
// at the SSE2 baseline.
//
// A rule is an object with a member `template <Site site> tPixel at(const tNeighbourhood&) const`.
#pragma once

#include "kernels/byte_pairs.h"
#include "kernels/pixel_rules.h"
#include "kernels/row_contract.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace tesmar {
namespace pair_walk {

// Two pixels are always written as four words, since SSE2 can interleave four streams but not three.
// In BGR24 the fourth is padding.
inline constexpr size_t kPairSlotBytes = 8;

template <Output output>
inline void storePairSlot(uint8_t* slot, const tPixel& even, const tPixel& odd)
{
    // Added where the others are or-ed. If the first two words look alike, GCC splits the four stores
    // into groups and ends up writing each lane on its own, at half the speed.
    storeWord(slot, static_cast<uint16_t>(joinBytes(even.blue, 0) + joinBytes(0, even.green)));
    if constexpr (output == Output::eBGRX32) {
        storeWord(slot + 2, joinBytes(even.red, 0));
        storeWord(slot + 4, joinBytes(odd.blue, odd.green));
        storeWord(slot + 6, joinBytes(odd.red, 0));
    } else {
        storeWord(slot + 2, joinBytes(even.red, odd.blue));
        storeWord(slot + 4, joinBytes(odd.green, odd.red));
        storeWord(slot + 6, joinBytes(odd.green, odd.red));
    }
}

// One load and one store: through a general register where that holds a slot, which is the faster way, and
// otherwise through an SSE register. The store is a float one because GCC splits an integer one in halves.
inline void movePairSlot(uint8_t* dest, const uint8_t* slot)
{
    if constexpr (sizeof(size_t) >= kPairSlotBytes) {
        std::memcpy(dest, slot, kPairSlotBytes);
    } else {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(slot));
        _mm_storel_pi(reinterpret_cast<__m64*>(dest), _mm_castsi128_ps(bytes));
    }
}

// The line pointers address the odd column to the left of the first pair.
template <Output output, tRowType rowType, class Rule>
inline void fillPairSlots(const uint8_t* __restrict prev, const uint8_t* __restrict cur,
                          const uint8_t* __restrict next, uint8_t* __restrict slots, size_t pairs, Rule rule)
{
    for (size_t pair = 0; pair < pairs; ++pair) {
        const auto [p0, p1] = loadBytePair(prev + 2 * pair);
        const auto [p2, p3] = loadBytePair(prev + 2 * pair + 2);
        const auto [c0, c1] = loadBytePair(cur + 2 * pair);
        const auto [c2, c3] = loadBytePair(cur + 2 * pair + 2);
        const auto [n0, n1] = loadBytePair(next + 2 * pair);
        const auto [n2, n3] = loadBytePair(next + 2 * pair + 2);
        storePairSlot<output>(slots + kPairSlotBytes * pair,
                              rule.template at<kEvenSite<rowType>>({p0, p1, p2, c0, c1, c2, n0, n1, n2}),
                              rule.template at<kOddSite<rowType>>({p1, p2, p3, c1, c2, c3, n1, n2, n3}));
    }
}

// Writes columns 2 to width - 3. In BGR24 it also spoils the first two bytes of column width - 2.
template <Output output, tRowType rowType, class Rule>
inline void convertInnerPairs(const tRowWindow& window, Rule rule)
{
    constexpr size_t kPairBytes = 2 * kBytesPerPixel<output>;
    const size_t pairs = window.width / 2 - 2;
    uint8_t* const dest = window.destLine + kPairBytes;
    const auto fill = [&](uint8_t* slots, size_t first, size_t count) {
        const size_t column = 2 * first + 1;
        fillPairSlots<output, rowType>(window.prevLine + column, window.curLine + column,
                                       window.nextLine + column, slots, count, rule);
    };

    if constexpr (output == Output::eBGRX32) {
        fill(dest, 0, pairs);
    } else {
        // Each slot moves to the line whole, and the next one covers its padding.
        constexpr size_t kBatchPairs = 64;
        alignas(16) uint8_t slots[kBatchPairs * kPairSlotBytes];
        for (size_t first = 0; first < pairs; first += kBatchPairs) {
            const size_t count = std::min(kBatchPairs, pairs - first);
            fill(slots, first, count);
#pragma GCC unroll 8
            for (size_t pair = 0; pair < count; ++pair)
                movePairSlot(dest + kPairBytes * (first + pair), slots + kPairSlotBytes * pair);
        }
    }
}

// Computes the pixel at `column` and writes it to both columns of that column's pair.
template <Output output, Site site, class Rule>
inline void convertBorderPair(const tRowWindow& window, size_t column, Rule rule)
{
    const uint8_t* const p = window.prevLine + column;
    const uint8_t* const c = window.curLine + column;
    const uint8_t* const n = window.nextLine + column;
    const tPixel pixel = rule.template at<site>({p[-1], p[0], p[1], c[-1], c[0], c[1], n[-1], n[0], n[1]});

    constexpr size_t kPairBytes = 2 * kBytesPerPixel<output>;
    uint8_t slot[kPairSlotBytes];
    storePairSlot<output>(slot, pixel, pixel);
    std::memcpy(window.destLine + kPairBytes * (column / 2), slot, kPairBytes);
}

} // namespace pair_walk

// The width is even and at least 4. The first and the last pixel repeat their neighbours.
// Flattened, because a single call left in the loop would keep it scalar.
template <Output output, tRowType rowType, class Rule>
[[gnu::flatten]] void convertLineInPairs(const tRowWindow window, Rule rule)
{
    pair_walk::convertBorderPair<output, kOddSite<rowType>>(window, 1, rule);
    pair_walk::convertInnerPairs<output, rowType>(window, rule);
    pair_walk::convertBorderPair<output, kEvenSite<rowType>>(window, window.width - 2, rule);
}

} // namespace tesmar
