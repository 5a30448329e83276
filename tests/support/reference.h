// One slow, per-pixel statement of the arithmetic. It shares no code with the product.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tesmar::test {

struct tMosaic {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> samples;
    unsigned seed = 0;
};

enum class Content {
    eNoisy,
    eNearlyFlat, // so that ties and both sides of the equalisation threshold are common
};

tMosaic randomMosaic(int width, int height, Content content, unsigned seed);

enum class Method { eEngine, eNearestNeighbor, eBilinear, eEdgeSensing };

struct tRgb {
    int red, green, blue;
    bool operator==(const tRgb&) const = default;
};

struct tRecipe {
    Method method = Method::eEngine;
    int pattern = 0; // 0 BG, 1 GB, 2 GR, 3 RG
    int bytesPerPixel = 4;
    bool topDown = true;
    bool roundsUp = false; // as the SIMD families do
    bool equalises = false;
    tRgb gains{64, 64, 64};
    std::optional<std::array<int16_t, 9>> matrix = std::nullopt;
};

std::ostream& operator<<(std::ostream& out, const tRgb& colour);
std::ostream& operator<<(std::ostream& out, const tRecipe& recipe);

tRgb referencePixel(const tMosaic& mosaic, const tRecipe& recipe, int x, int y);

// The expected conversion of a mosaic. A mismatch names the seed, the recipe and the first wrong pixel.
class reference_frame {
public:
    reference_frame(const tMosaic& mosaic, const tRecipe& recipe);

    size_t size() const { return m_bytes.size(); }
    testing::AssertionResult matches(std::span<const uint8_t> actual) const;

private:
    tMosaic m_mosaic;
    tRecipe m_recipe;
    std::vector<uint8_t> m_bytes;
};

} // namespace tesmar::test
