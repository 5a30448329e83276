// The portable family's kernels: one source line of one row type to one line of one output format.
#pragma once

#include "kernels/pair_walk.h"
#include "kernels/pixel_rules.h"
#include "kernels/row_contract.h"

namespace tesmar {

struct tGains {
    Sample red, green, blue;
};

constexpr Sample applyGain(Sample sample, Sample gain)
{
    const auto product = static_cast<uint16_t>(sample * gain);
    return smaller(static_cast<Sample>(product >> kFractionBits), kMaxSample);
}

// The nine samples around a site, each scaled by the gain of its own colour.
template <Site site>
constexpr tNeighbourhood gainWindow(const tNeighbourhood& raw, const tGains& gains)
{
    const Sample lineColour = isInRedLine(site) ? gains.red : gains.blue;
    const Sample crossColour = isInRedLine(site) ? gains.blue : gains.red;
    const Sample centre = isGreen(site) ? gains.green : lineColour;
    const Sample beside = isGreen(site) ? lineColour : gains.green;
    const Sample upright = isGreen(site) ? crossColour : gains.green;
    const Sample diagonal = isGreen(site) ? gains.green : crossColour;
    return {
        applyGain(raw.upLeft, diagonal),   applyGain(raw.up, upright),    applyGain(raw.upRight, diagonal),
        applyGain(raw.left, beside),       applyGain(raw.centre, centre), applyGain(raw.right, beside),
        applyGain(raw.downLeft, diagonal), applyGain(raw.down, upright),  applyGain(raw.downRight, diagonal),
    };
}

// The greens of red and of blue lines respond a little differently, which shows as a maze in flat
// areas. There a native green meets the mean of its diagonal greens halfway.
constexpr Sample greenEqualise(const tNeighbourhood& around)
{
    const Sample spread =
        larger(absDifference(around.upLeft, around.upRight), absDifference(around.upLeft, around.downLeft));
    const Sample diagonals = avg4(around.upLeft, around.downLeft, around.upRight, around.downRight);
    return avg2(around.centre, choose(spread < kGreenFlatThreshold, diagonals, around.centre));
}

template <Kind kind>
struct tPortableRule {
    static constexpr bool kScales = (static_cast<uint32_t>(kind) & eUseGains) != 0;
    static constexpr bool kEqualises = (static_cast<uint32_t>(kind) & eGreenEqualise) != 0;

    tGains gains;

    template <Site site>
    constexpr tPixel at(const tNeighbourhood& raw) const
    {
        const tNeighbourhood around = kScales ? gainWindow<site>(raw, gains) : raw;
        if constexpr (kEqualises && isGreen(site))
            return withBilinearRedAndBlue<site>(around, greenEqualise(around));
        else
            return edgeDirectedPixel<site>(around);
    }
};

template <Output output, Kind kind, tRowType rowType>
void portableRowKernel(const tRowWindow* window, const tRowKernelContext* context)
{
    const tGains gains{.red = context->gainsRGRG.lane[0],
                       .green = context->gainsGRGR.lane[0],
                       .blue = context->gainsBGBG.lane[0]};
    convertLineInPairs<output, rowType>(*window, tPortableRule<kind>{gains});
}

} // namespace tesmar
