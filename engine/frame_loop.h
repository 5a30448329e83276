#pragma once

#include "engine/settings.h"
#include "kernels/row_contract.h"

namespace tesmar {

// A run of source lines to convert.
struct tFrameRows {
    const uint8_t* lineAboveFirst; // null: the line before the first in memory
    const uint8_t* firstLine;
    const uint8_t* lineBelowLast; // null: the line after the last in memory
    int32_t firstLineIndex;       // the first line's number in the frame; even
    int32_t lineCount;
    int32_t srcStride;
};

// Calls rowFn once per line, in line order. firstRowType, 0 to 3, is the type of the frame's even lines.
void processFrameRows(const tFrameDesc* desc, const tFrameRows* rows, uint32_t firstRowType, bool topDown,
                      const tRowKernelContext* context, RowKernelFn rowFn);

} // namespace tesmar
