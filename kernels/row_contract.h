// What the frame loop and every row function agree on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tesmar {

// The colours of a source line from column 0. The type of a frame's line 0 is its Bayer pattern index.
enum tRowType : uint32_t { eRowBGBG, eRowGBGB, eRowGRGR, eRowRGRG };
inline constexpr uint32_t kRowTypeCount = 4;

// The type of the lines above and below a line.
inline constexpr tRowType kRowTypeNext[kRowTypeCount] = {eRowGRGR, eRowRGRG, eRowBGBG, eRowGBGB};

// The type that a line shows when it is read from an odd column.
inline constexpr tRowType kRowTypeNeighbour[kRowTypeCount] = {eRowGBGB, eRowBGBG, eRowRGRG, eRowGRGR};

template <tRowType rowType>
inline constexpr bool kStartsWithGreen = rowType == eRowGBGB || rowType == eRowGRGR;

template <tRowType rowType>
inline constexpr bool kCarriesRed = rowType == eRowGRGR || rowType == eRowRGRG;

// The bits of the flag word, which picks one of a family's sixteen row functions.
enum tKernelFlag : uint32_t {
    eUseMatrix = 0x1,     // apply the colour matrix (portable family only)
    eUseGains = 0x2,      // scale each sample by the gain of its colour before interpolating
    eGreenEqualise = 0x4, // smooth native greens in flat areas
    eOutputRGB24 = 0x8,   // BGR24 instead of BGRX32
};
inline constexpr uint32_t kFlagWordCount = 16;

// A pixel's bytes in memory are blue, green, red and, in BGRX32, a zero.
enum class Output { eBGRX32, eBGR24 };

template <Output output>
inline constexpr size_t kBytesPerPixel = output == Output::eBGR24 ? 3 : 4;

template <uint32_t flagWord>
inline constexpr Output kOutputOf = (flagWord & eOutputRGB24) != 0 ? Output::eBGR24 : Output::eBGRX32;

// The arithmetic that is compiled into a kernel, as the flag bits that ask for it.
enum class Kind : uint32_t {
    ePlain = 0,
    eWithGains = eUseGains,
    eEqualising = eGreenEqualise,
    eEqualisingWithGains = eGreenEqualise | eUseGains,
};

// Gains and matrix coefficients are fixed-point numbers in which kUnity is 1.0.
inline constexpr int kFractionBits = 6;
inline constexpr int kUnity = 1 << kFractionBits;

// An area is flat, and its green equalised, while diagonal greens differ by less than this.
inline constexpr int16_t kGreenFlatThreshold = 7;

struct alignas(16) tLanes {
    int16_t lane[8];
};

// Everything that a row function needs of the settings, laid out once per frame for vector loads.
struct tRowKernelContext {
    tLanes matrix[9]; // one coefficient in all lanes; zero without eUseMatrix
    tLanes gainR;
    tLanes gainB;
    tLanes gainG;
    tLanes gainsBGBG; // lane i has the gain of column i in a line of that type
    tLanes gainsGBGB;
    tLanes gainsGRGR;
    tLanes gainsRGRG;
    uint8_t matrixActive;
    uint8_t gainsActive;
    uint32_t kernelFlags;
};

// One output line and the three source lines that it is made from.
struct tRowWindow {
    const uint8_t* prevLine;
    const uint8_t* curLine;
    const uint8_t* nextLine;
    uint8_t* destLine;
    uint32_t width;
};

// Converts one line. It reads columns 0 to width - 1 of the source lines, writes the destination line
// and nothing else, and needs no alignment of either. The result means nothing. A row type above 3
// leaves the line alone.
using RowKernelFn = int32_t (*)(const tRowKernelContext* context, tRowWindow* window, uint32_t rowType);

// A family's row functions, by flag word.
using tRowDispatch = std::array<RowKernelFn, kFlagWordCount>;

// A value that is no flag word gets the function of flag word 0.
inline RowKernelFn selectByFlagWord(const tRowDispatch& dispatch, uint32_t flagWord)
{
    return dispatch[flagWord < kFlagWordCount ? flagWord : 0];
}

} // namespace tesmar
