#include "engine/demosaic.h"

#include "engine/frame_loop.h"
#include "engine/kernel_selection.h"
#include "kernels/frame_limits.h"

#include <xmmintrin.h>

namespace tesmar {

void demosaicFrame(const tFrameDesc* desc, const uint8_t* source, uint32_t firstRowType, bool topDown,
                   const tDemosaicSettings* settings)
{
    if (firstRowType >= kRowTypeCount || !isWithinFrameLimits(desc->width, desc->height, outputOf(*desc)))
        return;

    tDemosaicSettings usable = *settings;
    if (desc->width < kMinSimdWidth)
        usable.cpuFeatures = 0;

    tRowKernelContext context{};
    const RowKernelFn rowFn = selectRowKernel(desc, &usable, &context);

    // A line mirrored across the border has the colours that the missing line would have.
    const ptrdiff_t stride = desc->width;
    const tFrameRows rows{
        .lineAboveFirst = source + stride,
        .firstLine = source,
        .lineBelowLast = source + (desc->height - 2) * stride,
        .firstLineIndex = 0,
        .lineCount = desc->height,
        .srcStride = desc->width,
    };
    processFrameRows(desc, &rows, firstRowType, topDown, &context, rowFn);

    // The SIMD families' non-temporal stores are not ordered by an ordinary hand-over to another thread.
    if (usable.cpuFeatures & (eCpuSSE2 | eCpuSSSE3 | eCpuSSE41))
        _mm_sfence();
}

} // namespace tesmar
