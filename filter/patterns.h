// The Bayer pattern in its several numberings, and which source of it wins.
#pragma once

#include "filter/interfaces.h"

namespace tesmar {

inline constexpr int32_t kNoDevicePattern = -1;

constexpr bool isPatternIndex(int32_t pattern)
{
    return pattern >= ePatternBG && pattern <= ePatternRG;
}

// "BY8 ", and the four subtypes that name their pattern.
bool isBayerSubtype(const GUID& subtype);

// Anything that is no pattern index counts as BG.
int32_t selectorFromDevicePattern(int32_t pattern);

// Sets the three pattern fields.
void setOptionsPattern(tTesmarOptions& options, int32_t pattern);

// By the two flags alone. Flags other than 0 and 1 give GR.
tPatternIndex patternFromOptions(const tTesmarOptions& options);

// The pattern that a Bayer subtype names, or else the configured one.
int32_t patternFromSubtype(const GUID& subtype, int32_t configured);

// On the engine road: the driver's, else the subtype's, else the configured one.
tPatternIndex enginePattern(int32_t devicePattern, const GUID& subtype, int32_t configured);

} // namespace tesmar
