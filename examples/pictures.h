// The example's pictures: a scene to photograph, raw frames and bitmap files. Failures are thrown.
#pragma once

#include <TesmarInterfaces.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tesmar {

// One 8-bit sample per pixel, the top line first.
struct tRawFrame {
    int32_t width;
    int32_t height;
    tPatternIndex pattern;
    std::vector<uint8_t> samples;
};

// A colour scene as a sensor with that pattern sees it.
tRawFrame photographScene(int32_t width, int32_t height, tPatternIndex pattern);

tRawFrame readRawFrame(const std::filesystem::path& file, int32_t width, int32_t height,
                       tPatternIndex pattern);

// The pixels are BGRX32. As in the file's header, a negative height means top-down.
void writeBitmap(const std::filesystem::path& file, int32_t width, int32_t height,
                 std::span<const uint8_t> pixels);

} // namespace tesmar
