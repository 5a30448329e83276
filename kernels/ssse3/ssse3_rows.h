// The SSSE3 family, for even widths from 32 up.
#pragma once

#include "kernels/block_operation.h"
#include "kernels/row_contract.h"

namespace tesmar {

extern const tRowDispatch ssse3RowDispatch;

inline RowKernelFn ssse3SelectRowKernel(uint32_t flagWord)
{
    return selectByFlagWord(ssse3RowDispatch, flagWord);
}

// The red, green and blue planes of the 16 pixels after the column. The last two are computed as if the
// two columns that follow the block held zeros.
extern const tBlockOperation ssse3RowBlock;
extern const tBlockOperation ssse3RowBlockGreenEq;

} // namespace tesmar
