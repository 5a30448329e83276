#pragma once

#include "engine/settings.h"
#include "kernels/row_contract.h"

namespace tesmar {

// Fills a zeroed context from the settings and returns the row function for the frame.
RowKernelFn selectRowKernel(const tFrameDesc* desc, const tDemosaicSettings* settings,
                            tRowKernelContext* context);

} // namespace tesmar
