// What a caller tells the engine about one frame.
#pragma once

#include "kernels/row_contract.h"

#include <cstdint>

namespace tesmar {

enum tCpuFeature : int32_t {
    eCpuMMX = 0x01,
    eCpuSSE = 0x02,
    eCpuSSE2 = 0x04,
    eCpuSSE3 = 0x08,
    eCpuSSSE3 = 0x10,
    eCpuSSE41 = 0x20,
    eCpuSSE42 = 0x40,
    eCpuAVX = 0x100,
    eCpuAVX2 = 0x200,
};

struct tDemosaicSettings {
    int32_t reserved;    // not read
    int32_t optionFlags; // eUseMatrix, eUseGains, eGreenEqualise; other bits are ignored
    // Chooses the kernel family: the highest of eCpuSSE41, eCpuSSSE3 and eCpuSSE2, else the portable
    // one. A bit is the caller's promise that the processor has that instruction set.
    int32_t cpuFeatures;
    int16_t matrix[9]; // rows give red, green, blue from the columns red, green, blue; 64 is 1.0
    uint8_t gainRed;   // 64 is 1.0
    uint8_t gainBlue;
    uint8_t gainGreen;
};

constexpr uint32_t makeFourcc(const char (&code)[5])
{
    const auto byte = [&](int index) { return uint32_t{static_cast<uint8_t>(code[index])} << 8 * index; };
    return byte(0) | byte(1) | byte(2) | byte(3);
}

inline constexpr uint32_t kFourccRGB24 = makeFourcc("RGB3");
inline constexpr uint32_t kFourccRGB32 = makeFourcc("RGB4");

struct tFrameDesc {
    uint8_t* destBuffer;
    int32_t destLength; // not read
    uint32_t fourcc;    // kFourccRGB24 gives BGR24, any other value BGRX32
    int32_t width;      // in pixels, and also the source's stride in bytes
    int32_t height;     // in lines, whatever the line order
    int32_t destStride; // in bytes
};

constexpr Output outputOf(const tFrameDesc& desc)
{
    return desc.fourcc == kFourccRGB24 ? Output::eBGR24 : Output::eBGRX32;
}

} // namespace tesmar
