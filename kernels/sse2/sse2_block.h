// The SSE2 block: shifts split the columns, masks select, and a mask merges the two blocks of a step.
#pragma once

#include "kernels/line_walk.h"
#include "kernels/simd_block.h"

#include <emmintrin.h>

namespace tesmar {
namespace {

struct tSse2Lanes : tMaskLogic {
    // The left shift pushes the odd byte out of each lane, the right shift brings the even one
    // down: 0xBBAA, 0xAA00, 0x00AA.
    static __m128i evenSamples(__m128i line) { return _mm_srli_epi16(_mm_slli_epi16(line, 8), 8); }

    static __m128i absolute(__m128i words)
    {
        // The sign is 0 or -1, and (x ^ -1) + 1 is -x: -5 becomes 4, then 5.
        const __m128i sign = _mm_srai_epi16(words, 15);
        return _mm_sub_epi16(_mm_xor_si128(words, sign), sign);
    }

    // Both bytes of the word become its byte `which`.
    template <int word, int which>
    static __m128i repeatByteOfWord(__m128i plane)
    {
        const int byte = _mm_extract_epi16(plane, word) >> 8 * which & 0xFF;
        return _mm_insert_epi16(plane, static_cast<int16_t>(byte << 8 | byte), word);
    }

    // For a block loaded at column 0, byte 0 is pixel 1; after the move, pixel 0 copies it.
    static __m128i repeatLeftEdge(__m128i plane) { return repeatByteOfWord<0, 1>(movedUp<1>(plane)); }
    // Bytes 7 to 13 move to 0 to 6, and byte 7 repeats old byte 13, because old byte 14 is
    // inexact.
    static __m128i repeatRightEdge(__m128i plane) { return repeatByteOfWord<3, 0>(movedDown<7>(plane)); }
};

// The load applies gains at run time, so the plain kind serves lines with and without them.
template <tRowType phase>
tPlanes sse2RowBlock(const tRowKernelContext& context, const tRowWindow& window, uint32_t column)
{
    return tBlockSteps<tSse2Lanes>::planes<Kind::ePlain, phase>(
        loadGainedLines<phase>(context, window, column));
}

template <tRowType phase>
tPlanes sse2RowBlockGreenEq(const tRowKernelContext& context, const tRowWindow& window, uint32_t column)
{
    return tBlockSteps<tSse2Lanes>::planes<Kind::eEqualising, phase>(
        loadGainedLines<phase>(context, window, column));
}

struct tSse2 : tSse2Lanes {
    template <Kind kind, tRowType phase>
    static constexpr auto rowBlock =
        kind == Kind::eEqualising ? sse2RowBlockGreenEq<phase> : sse2RowBlock<phase>;

    template <class Store, Kind kind, tRowType rowType>
    static void mainStep(const tRowKernelContext& context, const tRowWindow& window, uint32_t pixel)
    {
        constexpr int kBorrowed = 16 - kFirstBlockPixels;
        // Loading one column early makes byte 0 the step's first pixel. So `pixel` is even and not
        // 0, and the odd load column shows the neighbour type.
        const tPlanes first = rowBlock<kind, kRowTypeNeighbour[rowType]>(context, window, pixel - 1);
        const tPlanes second = rowBlock<kind, rowType>(context, window, pixel + kSecondBlockColumn);

        // Pixels 0 to 12 of the step from the first block, 13 to 15 from the second.
        const auto merge = [](__m128i a, __m128i b) {
            // Bytes 13 to 15 must be cleared, or they would be ORed into the second block's
            // pixels.
            const __m128i kept = movedDown<kBorrowed>(_mm_set1_epi8(-1));
            return _mm_or_si128(_mm_and_si128(a, kept), movedUp<kFirstBlockPixels>(b));
        };
        storeSixteenPixels<Store>(window.destLine, pixel, eachPlane(merge, first, second));
        // Bytes 3 to 10 of the second block, all exact, become pixels 16 to 23 of the step.
        Store::eightPixels(window.destLine, pixel + 16, movedDown<kBorrowed>(second));
    }
};

} // namespace
} // namespace tesmar
