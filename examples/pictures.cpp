/*
 * Makes the example's input frames and stores its result. A frame is either drawn, by computing
 * the scene's colour at each site and keeping the one channel that the site's filter passes, or
 * read from a file of exactly the right size. Both ways give one byte per site without padding.
 * Bitmaps are two headers followed by the pixels as they come.
 */
#include "examples/pictures.h"

#include <windows.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tesmar {
namespace {

struct tColour {
    double red, green, blue;
};

tColour blend(const tColour& from, const tColour& to, double share)
{
    return {std::lerp(from.red, to.red, share), std::lerp(from.green, to.green, share),
            std::lerp(from.blue, to.blue, share)};
}

// A rainbow and a sun over two hills, above a strip of test colours. Lengths are in picture heights.
tColour sceneAt(double x, double y)
{
    constexpr tColour kRainbow[] = {{230, 40, 40}, {250, 150, 30}, {250, 230, 50},
                                    {60, 190, 70}, {40, 100, 230}, {130, 60, 190}};
    // Each patch is a sixth of a picture height wide. A 640 x 480 picture is 1.33 heights wide, so
    // x * 6 runs up to 8 and all eight patches show. The remainder keeps the index valid at the
    // right edge and in wider pictures.
    constexpr tColour kStrip[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                  {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

    // The tests run from front to back and the first hit wins, so their order decides what hides
    // what.
    if (y > 0.88)
        return kStrip[static_cast<size_t>(x * 6) % std::size(kStrip)];
    // The hill's edge lies between 0.69 and 0.79 and the strip starts at 0.88, so the share stays
    // between 0.05 and 1.
    if (y > 0.74 + 0.05 * std::sin(5 * x + 1))
        return blend({90, 180, 60}, {30, 110, 40}, (y - 0.68) * 5);
    if (y > 0.64 + 0.06 * std::sin(3 * x + 3.5))
        return {50, 120, 90};
    if (std::hypot(x - 0.2, y - 0.18) < 0.09)
        return {255, 215, 60};
    // Counts bands inwards from the outer radius 0.58: at a distance of 0.52 it is 0.06 / 0.025 =
    // 2.4, the third colour. Negative values must be ruled out before the cast, which would turn
    // -0.5 into 0.
    if (const double band = (0.58 - std::hypot(x - 0.8, y - 0.78)) / 0.025;
        band >= 0 && band < std::size(kRainbow))
        return kRainbow[static_cast<size_t>(band)];
    return blend({60, 130, 230}, {200, 230, 250}, y / 0.8);
}

} // namespace

tRawFrame photographScene(int32_t width, int32_t height, tPatternIndex pattern)
{
    constexpr const char* kFilterCells[] = {"BGGR", "GBRG", "GRBG", "RGGB"};
    tRawFrame frame{width, height, pattern, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The lens softens edges a little.
            const auto seen = [&](double dx, double dy) {
                return sceneAt((x + dx) / height, (y + dy) / height);
            };
            const tColour light =
                blend(blend(seen(0, 0), seen(1, 0), 0.5), blend(seen(0, 1), seen(1, 1), 0.5), 0.5);
            // The cell is listed line by line: for y = 1 and x = 2 the index is 1 * 2 + 0 = 2,
            // which is B in "GRBG".
            const char filter = kFilterCells[pattern][y % 2 * 2 + x % 2];
            frame.samples.push_back(static_cast<uint8_t>(filter == 'R'   ? light.red
                                                         : filter == 'G' ? light.green
                                                                         : light.blue));
        }
    }
    return frame;
}

tRawFrame readRawFrame(const std::filesystem::path& file, int32_t width, int32_t height,
                       tPatternIndex pattern)
{
    // Opened at its end, so that tellg gives the size. The read has to go back to 0 first.
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream)
        throw std::runtime_error("cannot open " + file.string());
    const int64_t size = stream.tellg();
    if (const int64_t needed = int64_t{width} * height; size != needed)
        throw std::runtime_error("a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " has " + std::to_string(needed) + " bytes, but the file has " +
                                 std::to_string(size));

    tRawFrame frame{width, height, pattern, std::vector<uint8_t>(static_cast<size_t>(size))};
    if (!stream.seekg(0).read(reinterpret_cast<char*>(frame.samples.data()), std::ssize(frame.samples)))
        throw std::runtime_error("cannot read " + file.string());
    return frame;
}

void writeBitmap(const std::filesystem::path& file, int32_t width, int32_t height,
                 std::span<const uint8_t> pixels)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 32;

    BITMAPFILEHEADER header{};
    header.bfType = 'B' | 'M' << 8;
    // The pixels follow both headers directly, at 14 + 40 = 54. Lines of 32-bit pixels already end
    // on a four-byte boundary and need no padding.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());

    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(&header), sizeof header);
    stream.write(reinterpret_cast<const char*>(&info), sizeof info);
    // Flushed before the test, so that a full disk is noticed here. A failure in the earlier
    // writes stays set in the stream and shows here too.
    if (!stream.write(reinterpret_cast<const char*>(pixels.data()), std::ssize(pixels)).flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace tesmar
