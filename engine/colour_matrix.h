// The portable family's second pass: the context's colour matrix over a finished destination line.
#pragma once

#include "kernels/row_contract.h"

namespace tesmar {

void applyColourMatrixRGB24(const tRowKernelContext* context, const tRowWindow* window);
void applyColourMatrixRGB32(const tRowKernelContext* context, const tRowWindow* window);

} // namespace tesmar
