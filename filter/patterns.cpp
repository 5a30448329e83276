/*
 * Translates a Bayer layout between a device's pattern number, a media subtype, a selector and the
 * option flags. The tables are indexed by pattern, so numbers from outside pass through orBG
 * before the selector lookup. The way back from flags to pattern has no table of its own.
 */
#include "filter/patterns.h"

#include "filter/mediatypes.h"

namespace tesmar {
namespace {

constexpr int32_t kSelectorOfPattern[] = {1, 0, 3, 2};
constexpr GUID kSubtypeOfPattern[] = {fourccSubtype("B1BG"), fourccSubtype("B1GB"), fourccSubtype("B1GR"),
                                      fourccSubtype("B1RG")};
constexpr tPatternIndex kPatterns[] = {ePatternBG, ePatternGB, ePatternGR, ePatternRG};

tPatternIndex orBG(int32_t pattern)
{
    return isPatternIndex(pattern) ? static_cast<tPatternIndex>(pattern) : ePatternBG;
}

} // namespace

bool isBayerSubtype(const GUID& subtype)
{
    // A subtype without a match hands back kNoDevicePattern, -1, which is no pattern index.
    return subtype == fourccSubtype("BY8 ") || isPatternIndex(patternFromSubtype(subtype, kNoDevicePattern));
}

int32_t selectorFromDevicePattern(int32_t pattern)
{
    return kSelectorOfPattern[orBG(pattern)];
}

void setOptionsPattern(tTesmarOptions& options, int32_t pattern)
{
    const int32_t selector = selectorFromDevicePattern(pattern);
    options.setFromSelector(selector, selector);
}

tPatternIndex patternFromOptions(const tTesmarOptions& options)
{
    for (const tPatternIndex pattern : kPatterns) {
        // Trying each pattern on scratch options keeps this the inverse of setOptionsPattern, even
        // if the selector table changes.
        tTesmarOptions flags{};
        setOptionsPattern(flags, pattern);
        if (options.firstLineRG == flags.firstLineRG &&
            options.firstPixelGreenInRGLine == flags.firstPixelGreenInRGLine)
            return pattern;
    }
    return ePatternGR;
}

int32_t patternFromSubtype(const GUID& subtype, int32_t configured)
{
    for (const tPatternIndex pattern : kPatterns)
        if (subtype == kSubtypeOfPattern[pattern])
            return pattern;
    return configured;
}

tPatternIndex enginePattern(int32_t devicePattern, const GUID& subtype, int32_t configured)
{
    // Only -1 passes the choice on: a device pattern of 7 becomes BG, whatever the subtype names.
    return orBG(devicePattern != kNoDevicePattern ? devicePattern : patternFromSubtype(subtype, configured));
}

} // namespace tesmar
