// The SSE4.1 family, for even widths from 32 up. It also uses SSSE3.
#pragma once

#include "kernels/block_operation.h"
#include "kernels/row_contract.h"

namespace tesmar {

extern const tRowDispatch sse41RowDispatch;

inline RowKernelFn sse41SelectRowKernel(uint32_t flagWord)
{
    return selectByFlagWord(sse41RowDispatch, flagWord);
}

// The samples of the previous, the current and the next line from the column on, after the gains.
extern const tBlockOperation sse41RowLoad;

// The red, green and blue planes of the pixels after the column, of which 14 are exact.
extern const tBlockOperation sse41RowBlock;
extern const tBlockOperation sse41RowBlockGreenEq;

// Reads 32 columns from position - 1, whose phase is the index. It gives the planes of 16 pixels from the
// position on, then those of the following pixels, of which 11 are exact. Buffers as for a block.
using BlockPairFn = void (*)(const tRowKernelContext* context, const tRowWindow* window, int32_t position,
                             uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* restRed,
                             uint8_t* restGreen, uint8_t* restBlue);
using tBlockPairOperation = std::array<BlockPairFn, kRowTypeCount>;

extern const tBlockPairOperation sse41RowBlockPair;
extern const tBlockPairOperation sse41RowBlockPairGreenEq;

} // namespace tesmar
