// The row-kernel engine: edge-directed green and bilinear red and blue, with optional gains, green
// equalisation and colour matrix.
#pragma once

#include "engine/settings.h"
#include "kernels/row_contract.h"

namespace tesmar {

// Converts one frame of 8-bit Bayer samples. firstRowType is the tRowType of source line 0, which
// becomes the first line of the destination when topDown is set and the last otherwise.
//
// The caller provides width * height bytes of source and, apart from them, destStride * height bytes of
// destination. A frame outside kernels/frame_limits.h, or a row type above 3, leaves both untouched.
//
// The SIMD families round their averages up where the portable family truncates, and they ignore the
// colour matrix. They need 32 columns: a narrower frame takes the portable family whatever
// settings->cpuFeatures asks for. On return the frame is safe to hand to another thread.
//
// Nothing is allocated and nothing is kept, so any number of threads may convert at once.
void demosaicFrame(const tFrameDesc* desc, const uint8_t* source, uint32_t firstRowType, bool topDown,
                   const tDemosaicSettings* settings);

} // namespace tesmar
