// The form of the stand-alone block operations, which leave their vectors in memory.
#pragma once

#include "kernels/row_contract.h"

#include <array>

namespace tesmar {

// Reads 16 columns of the window's lines and fills three buffers of 16 bytes, each on a 16-byte boundary.
using BlockOperationFn = void (*)(int32_t column, const tRowKernelContext* context, const tRowWindow* window,
                                  uint8_t* first, uint8_t* second, uint8_t* third);

// Indexed by the phase: the tRowType that the current line shows from the load column.
using tBlockOperation = std::array<BlockOperationFn, kRowTypeCount>;

} // namespace tesmar
