// The SSSE3 block: a shuffle splits the columns, masks select, and a byte alignment merges the two blocks
// of a step.
#pragma once

#include "kernels/line_walk.h"
#include "kernels/simd_block.h"
#include "kernels/ssse3/ssse3_lanes.h"

namespace tesmar {
namespace {

struct tSsse3 : tSsse3Lanes, tMaskLogic {
    template <Kind kind, tRowType phase>
    static tPlanes rowBlock(const tRowKernelContext& context, const tRowWindow& window, uint32_t column)
    {
        return tBlockSteps<tSsse3>::planes<kind, phase>(loadGainedLines<phase>(context, window, column));
    }

    template <class Store, Kind kind, tRowType rowType>
    static void mainStep(const tRowKernelContext& context, const tRowWindow& window, uint32_t pixel)
    {
        const tPlanes first = rowBlock<kind, kRowTypeNeighbour[rowType]>(context, window, pixel - 1);
        Store::eightPixels(window.destLine, pixel, first);

        // Pixels 8 to 12 of the step from the first block, 13 to 23 from the second.
        const auto merge = [](__m128i a, __m128i b) {
            constexpr int kUnused = 16 - kFirstBlockPixels;
            return _mm_alignr_epi8(b, movedUp<kUnused>(a), kUnused + kGroupPixels);
        };
        const tPlanes second = rowBlock<kind, rowType>(context, window, pixel + kSecondBlockColumn);
        storeSixteenPixels<Store>(window.destLine, pixel + kGroupPixels, eachPlane(merge, first, second));
    }
};

} // namespace
} // namespace tesmar
