// The SSE4.1 block: byte blends select and join, and a step loads each of its 32 columns once.
#pragma once

#include "kernels/line_walk.h"
#include "kernels/simd_block.h"
#include "kernels/ssse3/ssse3_lanes.h"

#include <smmintrin.h>

namespace tesmar {
namespace {

// The pixels from a position on: 16 in `merged`, and 11 more in `rest`.
struct tPlanePair {
    tPlanes merged, rest;
};

struct tSse41 : tSsse3Lanes {
    using Steps = tBlockSteps<tSse41>;

    static __m128i select(__m128i mask, __m128i whereSet, __m128i whereClear)
    {
        return _mm_blendv_epi8(whereClear, whereSet, mask);
    }

    static __m128i selectBySign(__m128i value, __m128i negative, __m128i nought, __m128i positive)
    {
        const __m128i zero = _mm_setzero_si128();
        return select(_mm_cmpgt_epi16(value, zero), positive,
                      select(_mm_cmpeq_epi16(value, zero), nought, negative));
    }

    static __m128i joinBytes(__m128i even, __m128i odd)
    {
        const __m128i kOddByteBlendMask = _mm_set1_epi16(INT16_MIN);
        return select(kOddByteBlendMask, odd, even);
    }

    // Where the line starts with red or blue, those planes need no word form: means and samples are taken
    // in all 16 bytes, and a blend keeps the right one of each pair.
    template <Kind kind, tRowType phase>
    static tPlanes planes(const tLines& lines)
    {
        if constexpr (kStartsWithGreen<phase>) {
            return Steps::planes<kind, phase>(lines);
        } else {
            const __m128i outer = _mm_avg_epu8(lines.prev, lines.next);
            return Steps::byColour<phase>(joinBytes(meanAcross(lines.cur), movedDown<1>(lines.cur)),
                                          Steps::greenPlane<kind, phase>(lines),
                                          joinBytes(oddSamples(outer), meanAcross(outer)));
        }
    }

    template <Kind kind, tRowType phase>
    static tPlanes rowBlock(const tRowKernelContext& context, const tRowWindow& window, uint32_t column)
    {
        return planes<kind, phase>(loadGainedLines<phase>(context, window, column));
    }

    // The phase is that of the column before the pixel. The second block's samples are cut from two
    // adjacent loads.
    template <Kind kind, tRowType phase>
    static tPlanePair rowBlockPair(const tRowKernelContext& context, const tRowWindow& window, uint32_t pixel)
    {
        const tLines low = loadGainedLines<phase>(context, window, pixel - 1);
        const tLines high = loadGainedLines<phase>(context, window, pixel - 1 + kBlockColumns);
        const auto cut = [](__m128i a, __m128i b) { return _mm_alignr_epi8(b, a, kFirstBlockPixels); };
        const tPlanes first = planes<kind, phase>(low);
        const tPlanes second = planes<kind, kRowTypeNeighbour[phase]>(
            {cut(low.prev, high.prev), cut(low.cur, high.cur), cut(low.next, high.next)});

        // Pixels 0 to 12 from the first block, 13 to 15 from the second.
        constexpr int kBorrowed = 16 - kFirstBlockPixels;
        const auto merge = [](__m128i a, __m128i b) {
            return _mm_alignr_epi8(b, movedUp<kBorrowed>(a), kBorrowed);
        };
        return {eachPlane(merge, first, second), movedDown<kBorrowed>(second)};
    }

    template <class Store, Kind kind, tRowType rowType>
    static void mainStep(const tRowKernelContext& context, const tRowWindow& window, uint32_t pixel)
    {
        const tPlanePair pair = rowBlockPair<kind, kRowTypeNeighbour[rowType]>(context, window, pixel);
        storeSixteenPixels<Store>(window.destLine, pixel, pair.merged);
        Store::eightPixels(window.destLine, pixel + 16, pair.rest);
    }
};

} // namespace
} // namespace tesmar
