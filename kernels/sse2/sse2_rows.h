// The SSE2 family, for even widths from 32 up.
#pragma once

#include "kernels/row_contract.h"

namespace tesmar {

extern const tRowDispatch sse2RowDispatch;

inline RowKernelFn sse2SelectRowKernel(uint32_t flagWord)
{
    return selectByFlagWord(sse2RowDispatch, flagWord);
}

} // namespace tesmar
