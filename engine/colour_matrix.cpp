/*
 * Multiplies each pixel of a finished destination line by a 3 x 3 matrix, in place. Both entry
 * points share one loop over 4-byte pixels: 32-bit lines go through it directly, 24-bit lines by
 * way of a small buffer on the stack.
 */
#include "engine/colour_matrix.h"

#include "kernels/byte_pairs.h"
#include "kernels/pixel_rules.h"

#include <algorithm>
#include <cstring>

namespace tesmar {
namespace {

constexpr size_t kNarrow = kBytesPerPixel<Output::eBGR24>;
constexpr size_t kWide = kBytesPerPixel<Output::eBGRX32>;

struct tWeights {
    int16_t red, green, blue;
};

// selectRowKernel has spread each weight over all lanes of its vector, so lane 0 is enough.
tWeights matrixRow(const tRowKernelContext& context, size_t row)
{
    const tLanes* const weights = &context.matrix[3 * row];
    return {weights[0].lane[0], weights[1].lane[0], weights[2].lane[0]};
}

// Rounding down and truncating differ only below zero, where the clamp hides it.
Sample mix(const tWeights& weights, const tPixel& pixel)
{
    // Weights 90, -12 and -12 on red 0, green 255 and blue 255 give -6120, which stays negative
    // after the shift and is clamped to 0.
    const int32_t total = weights.red * pixel.red + weights.green * pixel.green + weights.blue * pixel.blue;
    return static_cast<Sample>(std::clamp<int32_t>(total >> kFractionBits, 0, kMaxSample));
}

// The fourth byte of each pixel is kept.
void mixWidePixels(const tRowKernelContext& context, uint8_t* pixels, size_t count)
{
    const tWeights toRed = matrixRow(context, 0);
    const tWeights toGreen = matrixRow(context, 1);
    const tWeights toBlue = matrixRow(context, 2);
    for (size_t x = 0; x < count; ++x) {
        uint8_t* const bytes = pixels + kWide * x;
        const auto [blue, green] = loadBytePair(bytes);
        const auto [red, fourth] = loadBytePair(bytes + 2);
        // All three colours are read before the first store, because each result needs the old
        // values of all three.
        const tPixel pixel{blue, green, red};
        storeWord(bytes, joinBytes(mix(toBlue, pixel), mix(toGreen, pixel)));
        storeWord(bytes + 2, joinBytes(mix(toRed, pixel), fourth));
    }
}

} // namespace

// SSE2 cannot de-interleave three streams, so the pixels are mixed in batches of four bytes each.
void applyColourMatrixRGB24(const tRowKernelContext* context, const tRowWindow* window)
{
    constexpr size_t kBatchPixels = 128;
    // Zeroed because the mixing reads and rewrites the fourth bytes, which the copy below never
    // fills.
    alignas(16) uint8_t batch[kBatchPixels * kWide]{};
    for (size_t first = 0; first < window->width; first += kBatchPixels) {
        // A width of 300 gives batches of 128, 128 and 44.
        const size_t count = std::min(kBatchPixels, window->width - first);
        uint8_t* const pixels = window->destLine + kNarrow * first;
        for (size_t x = 0; x < count; ++x)
            std::memcpy(batch + kWide * x, pixels + kNarrow * x, kNarrow);
        mixWidePixels(*context, batch, count);
        for (size_t x = 0; x < count; ++x)
            std::memcpy(pixels + kNarrow * x, batch + kWide * x, kNarrow);
    }
}

void applyColourMatrixRGB32(const tRowKernelContext* context, const tRowWindow* window)
{
    mixWidePixels(*context, window->destLine, window->width);
}

} // namespace tesmar
