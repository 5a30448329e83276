/*
 * Converts one flat 4 by 3 mosaic through the engine and through the compat routine, and exits
 * with 0 only if the first pixel is right and the outputs are identical.
 */
#include "compat/transform_method.h"
#include "engine/demosaic.h"

#include <cstring>

// A flat colour must come out the same on both roads.
int main()
{
    using namespace tesmar;
    const uint8_t source[] = {50, 100, 50, 100, 100, 200, 100, 200, 50, 100, 50, 100};
    uint8_t byEngine[36] = {}, byCompat[36] = {};

    const tFrameDesc desc{byEngine, sizeof byEngine, kFourccRGB24, 4, 3, 12};
    const tDemosaicSettings settings{};
    // Top-down here but bottom-up in the compat call, whose height is positive; a flat colour
    // hides the difference.
    demosaicFrame(&desc, source, eRowBGBG, true, &settings);
    const tTesmarOptions options{1, 1, 1, tTesmarOptions::eBilinear};
    guardedCompatRGB24(source, byCompat, 4, 3, &options);

    const bool right = byEngine[0] == 50 && byEngine[1] == 100 && byEngine[2] == 200;
    return right && std::memcmp(byEngine, byCompat, sizeof byEngine) == 0 ? 0 : 1;
}
