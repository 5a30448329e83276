#pragma once

#include <cstdint>

namespace tesmar {

// The Bayer pattern and the method of the compatibility routines.
//
//   pattern   firstLineRG   firstPixelGreenInRGLine   patternSelector
//   0 BG      1             1                         1
//   1 GB      1             0                         0
//   2 GR      0             1                         3
//   3 RG      0             0                         2
struct tTesmarOptions {
    enum tMode : int32_t { eNearestNeighbor, eBilinear, eEdgeSensing };

    int32_t firstLineRG;             // 1: the odd lines are red-green, so line 0 is blue-green
    int32_t firstPixelGreenInRGLine; // 1: the red-green lines begin with green
    int32_t patternSelector;         // reported, never read
    int32_t mode;                    // a tMode

    // Sets the two flags from a selector of 0 to 3, and patternSelector to value.
    void setFromSelector(int32_t value, int32_t selector)
    {
        firstLineRG = selector < 2 ? 1 : 0;
        firstPixelGreenInRGLine = selector % 2;
        patternSelector = value;
    }
};

} // namespace tesmar
