// The portable family: plain integer code for even widths from 4 up.
#pragma once

#include "kernels/row_contract.h"

namespace tesmar {

extern const tRowDispatch portableRowDispatch;

inline RowKernelFn portableSelectRowKernel(uint32_t flagWord)
{
    return selectByFlagWord(portableRowDispatch, flagWord);
}

} // namespace tesmar
