// The compatibility road: a whole frame by nearest neighbour, bilinear or edge-sensing interpolation.
#pragma once

#include "compat/options.h"

#include <cstdint>

namespace tesmar {

// Converts width * |height| Bayer samples into a separate destination of unpadded BGRX32 or BGR24 lines:
// top-down when height is negative, else bottom-up. A pattern flag other than 0 counts as 1.
//
// A frame outside kernels/frame_limits.h leaves both buffers untouched. So does a mode outside 0 to 2,
// which is also reported as a diagnostic.
//
// On Windows an access violation ends the conversion where it stands and the call returns normally. On
// other systems there is no such guard, because a library must not take over its host's signal handlers.
void guardedCompatRGB32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        const tTesmarOptions* options);
void guardedCompatRGB24(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        const tTesmarOptions* options);

} // namespace tesmar
