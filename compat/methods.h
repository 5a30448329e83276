// The twelve compatibility routines: three methods, each for two outputs and two line orders.
#pragma once

#include "compat/options.h"
#include "kernels/frame_limits.h"
#include "kernels/pair_walk.h"
#include "kernels/variant_table.h"

#include <cstring>

namespace tesmar {

enum LineOrder { eTopDown, eBottomUp };

// The frame is within the frame limits. The height's sign has chosen the routine and is not read again.
using CompatRoutineFn = void (*)(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                                 const tTesmarOptions* options);

// Copies from the 2 x 2 cell that has the site in its lower right corner.
struct tNearestNeighborRule {
    template <Site site>
    constexpr tPixel at(const tNeighbourhood& around) const
    {
        return isGreen(site) ? pixelOf<site>(around.left, around.centre, around.up)
                             : pixelOf<site>(around.centre, around.left, around.upLeft);
    }
};

struct tBilinearRule {
    template <Site site>
    constexpr tPixel at(const tNeighbourhood& around) const
    {
        return withBilinearRedAndBlue<site>(
            around, isGreen(site) ? around.centre : avg4(around.left, around.right, around.up, around.down));
    }
};

struct tEdgeSensingRule {
    template <Site site>
    constexpr tPixel at(const tNeighbourhood& around) const
    {
        return edgeDirectedPixel<site>(around);
    }
};

constexpr tRowType firstRowTypeOf(const tTesmarOptions& options)
{
    if (options.firstLineRG != 0)
        return options.firstPixelGreenInRGLine != 0 ? eRowBGBG : eRowGBGB;
    return options.firstPixelGreenInRGLine != 0 ? eRowGRGR : eRowRGRG;
}

// Computes the inner lines; the first and the last are copies of their neighbours.
template <class Rule, Output output, LineOrder order>
void compatRoutine(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                   const tTesmarOptions* options)
{
    static constexpr auto kConvertLine =
        byRowType([]<tRowType rowType> { return &convertLineInPairs<output, rowType, Rule>; });

    const tRowType evenType = firstRowTypeOf(*options);
    const auto columns = static_cast<uint32_t>(width);
    const auto last = static_cast<size_t>(lineCountOf(height) - 1);
    const size_t stride = columns * kBytesPerPixel<output>;

    for (size_t y = 1; y < last; ++y) {
        const uint8_t* const line = source + y * columns;
        uint8_t* const destLine = destination + (order == eTopDown ? y : last - y) * stride;
        const tRowType rowType = y % 2 == 0 ? evenType : kRowTypeNext[evenType];
        kConvertLine[rowType]({line - columns, line, line + columns, destLine, columns}, Rule{});
    }
    std::memcpy(destination, destination + stride, stride);
    std::memcpy(destination + last * stride, destination + (last - 1) * stride, stride);
}

template <Output output, LineOrder order>
constexpr CompatRoutineFn compatNearestNeighbor = compatRoutine<tNearestNeighborRule, output, order>;

template <Output output, LineOrder order>
constexpr CompatRoutineFn compatBilinear = compatRoutine<tBilinearRule, output, order>;

template <Output output, LineOrder order>
constexpr CompatRoutineFn compatEdgeSensing = compatRoutine<tEdgeSensingRule, output, order>;

} // namespace tesmar
