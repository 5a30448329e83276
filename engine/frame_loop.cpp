/*
 * Feeds source lines one at a time to a row kernel, each with its neighbours above and below and
 * its place in the destination.
 */
#include "engine/frame_loop.h"

namespace tesmar {

void processFrameRows(const tFrameDesc* desc, const tFrameRows* rows, uint32_t firstRowType, bool topDown,
                      const tRowKernelContext* context, RowKernelFn rowFn)
{
    const uint32_t rowTypes[2] = {firstRowType, kRowTypeNext[firstRowType]};
    const ptrdiff_t srcStride = rows->srcStride;
    const ptrdiff_t last = rows->lineCount - 1;

    for (ptrdiff_t k = 0; k <= last; ++k) {
        const ptrdiff_t y = rows->firstLineIndex + k;
        const uint8_t* const line = rows->firstLine + k * srcStride;
        tRowWindow window{
            .prevLine = k == 0 && rows->lineAboveFirst ? rows->lineAboveFirst : line - srcStride,
            .curLine = line,
            .nextLine = k == last && rows->lineBelowLast ? rows->lineBelowLast : line + srcStride,
            .destLine = desc->destBuffer + (topDown ? y : desc->height - 1 - y) * desc->destStride,
            .width = static_cast<uint32_t>(desc->width),
        };
        rowFn(context, &window, rowTypes[y % 2]);
    }
}

} // namespace tesmar
