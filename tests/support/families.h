// The kernel families, and the engine's records for a recipe.
#pragma once

#include "engine/demosaic.h"
#include "tests/support/reference.h"

#include <algorithm>

namespace tesmar::test {

// A kernel family by its processor flag, where 0 means plain code.
struct tFamily {
    const char* name;
    int32_t cpuFeatures;

    bool isSimd() const { return cpuFeatures != 0; }

    bool runsHere() const
    {
        // Compares for equality, so cpuFeatures must hold a single flag. Portable and Sse2 reach
        // the last branch and count as present without a question to the processor.
        return cpuFeatures == eCpuSSE41   ? __builtin_cpu_supports("sse4.1")
               : cpuFeatures == eCpuSSSE3 ? __builtin_cpu_supports("ssse3")
                                          : true;
    }

    friend std::ostream& operator<<(std::ostream& out, const tFamily& family) { return out << family.name; }
};

inline constexpr tFamily kPortable{"Portable", 0};
inline constexpr tFamily kSse2{"Sse2", eCpuSSE2};
inline constexpr tFamily kSsse3{"Ssse3", eCpuSSSE3};
inline constexpr tFamily kSse41{"Sse41", eCpuSSE41};

inline tDemosaicSettings settingsFor(const tRecipe& recipe, const tFamily& family)
{
    // Gains are switched on for every recipe, even where they are 64 and change nothing.
    const uint32_t flags =
        eUseGains | (recipe.equalises ? eGreenEqualise : 0U) | (recipe.matrix ? eUseMatrix : 0U);
    // The gains are narrowed to a byte, so a recipe must keep them within 0 to 255.
    tDemosaicSettings settings{.reserved = 1,
                               .optionFlags = static_cast<int32_t>(flags),
                               .cpuFeatures = family.cpuFeatures,
                               .matrix = {},
                               .gainRed = static_cast<uint8_t>(recipe.gains.red),
                               .gainBlue = static_cast<uint8_t>(recipe.gains.blue),
                               .gainGreen = static_cast<uint8_t>(recipe.gains.green)};
    // Without a matrix the entries stay zero and eUseMatrix stays unset.
    if (recipe.matrix)
        std::copy(recipe.matrix->begin(), recipe.matrix->end(), settings.matrix);
    return settings;
}

inline tFrameDesc descFor(const tMosaic& mosaic, const tRecipe& recipe, uint8_t* dest)
{
    // A pixel size other than 3 gets the second format code. The last field is the length of a row
    // without padding: 38 pixels of 3 bytes make 114.
    return {dest,
            0,
            recipe.bytesPerPixel == 3 ? 0x33424752U : 0x34424752U,
            mosaic.width,
            mosaic.height,
            recipe.bytesPerPixel * mosaic.width};
}

} // namespace tesmar::test
