// The arithmetic of one pixel in plain integers, shared by the portable kernels and the compatibility
// routines. Every average truncates.
//
// The rules are written for the vectoriser: each intermediate is narrowed to 16 bits, so that eight
// fit an SSE2 register, and each choice is a selection between values that are already computed.
#pragma once

#include "kernels/row_contract.h"

#include <cstdint>

namespace tesmar {

// Holds 0 to 255 and sums of a few such. Signed, because SSE2 has 16-bit min, max and compare only so.
using Sample = int16_t;
inline constexpr Sample kMaxSample = 255;

// The samples around one site.
struct tNeighbourhood {
    Sample upLeft, up, upRight;
    Sample left, centre, right;
    Sample downLeft, down, downRight;
};

struct tPixel {
    Sample blue, green, red;
};

enum class Site { eBlue, eRed, eGreenInBlueLine, eGreenInRedLine };

template <tRowType rowType>
inline constexpr Site kEvenSite = kStartsWithGreen<rowType>
                                      ? (kCarriesRed<rowType> ? Site::eGreenInRedLine
                                                              : Site::eGreenInBlueLine)
                                      : (kCarriesRed<rowType> ? Site::eRed : Site::eBlue);

template <tRowType rowType>
inline constexpr Site kOddSite = kEvenSite<kRowTypeNeighbour[rowType]>;

constexpr bool isGreen(Site site)
{
    return site == Site::eGreenInBlueLine || site == Site::eGreenInRedLine;
}

constexpr bool isInRedLine(Site site)
{
    return site == Site::eRed || site == Site::eGreenInRedLine;
}

// The line colour is the one that shares the site's line with green; the cross colour is the third.
template <Site site>
constexpr tPixel pixelOf(Sample lineColour, Sample green, Sample crossColour)
{
    return isInRedLine(site) ? tPixel{crossColour, green, lineColour}
                             : tPixel{lineColour, green, crossColour};
}

constexpr Sample sum(Sample a, Sample b)
{
    return static_cast<Sample>(a + b);
}

constexpr Sample difference(Sample a, Sample b)
{
    return static_cast<Sample>(a - b);
}

constexpr Sample avg2(Sample a, Sample b)
{
    return static_cast<Sample>(sum(a, b) >> 1);
}

constexpr Sample avg4(Sample a, Sample b, Sample c, Sample d)
{
    return static_cast<Sample>(sum(sum(a, b), sum(c, d)) >> 2);
}

constexpr Sample larger(Sample a, Sample b)
{
    return a > b ? a : b;
}

constexpr Sample smaller(Sample a, Sample b)
{
    return a < b ? a : b;
}

constexpr Sample absDifference(Sample a, Sample b)
{
    return difference(larger(a, b), smaller(a, b));
}

// As a mask, so that the compiler cannot chain two choices into a branch.
constexpr Sample choose(bool condition, Sample ifTrue, Sample ifFalse)
{
    const auto mask = static_cast<Sample>(-static_cast<Sample>(condition));
    return static_cast<Sample>(ifFalse ^ ((ifTrue ^ ifFalse) & mask));
}

// Green follows the edge: it comes from the pair of neighbours that differ least, on a tie from all
// four. Letting the winning pair stand in for the other makes all three cases one average of four.
constexpr Sample edgeDirectedGreen(const tNeighbourhood& around)
{
    const Sample across = absDifference(around.left, around.right);
    const Sample along = absDifference(around.up, around.down);
    const Sample horizontal = sum(around.left, around.right);
    const Sample vertical = sum(around.up, around.down);
    const Sample four =
        sum(choose(along < across, vertical, horizontal), choose(across < along, horizontal, vertical));
    return static_cast<Sample>(four >> 2);
}

// Red and blue come from the two or four nearest samples of their colour.
template <Site site>
constexpr tPixel withBilinearRedAndBlue(const tNeighbourhood& around, Sample green)
{
    if constexpr (isGreen(site))
        return pixelOf<site>(avg2(around.left, around.right), green, avg2(around.up, around.down));
    else
        return pixelOf<site>(around.centre, green,
                             avg4(around.upLeft, around.downLeft, around.upRight, around.downRight));
}

template <Site site>
constexpr tPixel edgeDirectedPixel(const tNeighbourhood& around)
{
    return withBilinearRedAndBlue<site>(around, isGreen(site) ? around.centre : edgeDirectedGreen(around));
}

} // namespace tesmar
