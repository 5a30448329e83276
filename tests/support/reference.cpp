#include "tests/support/reference.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace tesmar::test {
namespace {

constexpr const char* kCells[] = {"BGGR", "GBRG", "GRBG", "RGGB"};

int& channel(tRgb& pixel, char colour)
{
    return colour == 'R' ? pixel.red : colour == 'G' ? pixel.green : pixel.blue;
}

// The mosaic as one pixel sees it: by offset, after the gains, and mirrored above and below.
class viewpoint {
public:
    viewpoint(const tMosaic& mosaic, const tRecipe& recipe, int x, int y)
        : m_mosaic(mosaic), m_recipe(recipe), m_x(x), m_y(y)
    {
    }

    char colour(int dx, int dy) const { return kCells[m_recipe.pattern][line(dy) % 2 * 2 + (m_x + dx) % 2]; }

    int sample(int dx, int dy) const
    {
        tRgb gains = m_recipe.gains;
        const int index = line(dy) * m_mosaic.width + m_x + dx;
        return std::min(255, m_mosaic.samples.at(static_cast<size_t>(index)) *
                                 channel(gains, colour(dx, dy)) / 64);
    }

    int mean(int a, int b) const { return (a + b + (m_recipe.roundsUp ? 1 : 0)) / 2; }

    int mean(int a, int b, int c, int d) const
    {
        return m_recipe.roundsUp ? mean(mean(a, b), mean(c, d)) : (a + b + c + d) / 4;
    }

private:
    int line(int dy) const { return m_y + dy < 0 || m_y + dy >= m_mosaic.height ? m_y - dy : m_y + dy; }

    const tMosaic& m_mosaic;
    const tRecipe& m_recipe;
    int m_x, m_y;
};

// Later copies win: the pixel's own sample, then the one to its left.
tRgb nearestPixel(const viewpoint& at)
{
    tRgb pixel{};
    for (const int dy : {-1, 0})
        for (const int dx : {-1, 0})
            channel(pixel, at.colour(dx, dy)) = at.sample(dx, dy);
    return pixel;
}

tRgb interpolatedPixel(const viewpoint& at, const tRecipe& recipe)
{
    const int centre = at.sample(0, 0);
    const int west = at.sample(-1, 0), east = at.sample(1, 0), north = at.sample(0, -1),
              south = at.sample(0, 1);
    const int nw = at.sample(-1, -1), sw = at.sample(-1, 1), ne = at.sample(1, -1), se = at.sample(1, 1);

    tRgb pixel{};
    channel(pixel, at.colour(0, 0)) = centre;
    if (at.colour(0, 0) == 'G') {
        channel(pixel, at.colour(1, 0)) = at.mean(west, east);
        channel(pixel, at.colour(0, 1)) = at.mean(north, south);
        if (recipe.equalises && std::abs(nw - ne) < 7 && std::abs(nw - sw) < 7)
            pixel.green = recipe.roundsUp ? at.mean(centre, at.mean(nw, sw, ne, se))
                                          : (4 * centre + nw + sw + ne + se) / 8;
        return pixel;
    }

    channel(pixel, at.colour(1, 1)) = at.mean(nw, sw, ne, se);
    const int horizontalChange = std::abs(west - east), verticalChange = std::abs(north - south);
    if (recipe.method == Method::eBilinear || horizontalChange == verticalChange)
        pixel.green = at.mean(west, east, north, south);
    else
        pixel.green = horizontalChange < verticalChange ? at.mean(west, east) : at.mean(north, south);
    return pixel;
}

} // namespace

tMosaic randomMosaic(int width, int height, Content content, unsigned seed)
{
    std::mt19937 random(seed);
    const auto spread = content == Content::eNoisy ? 256U : 10U;
    const auto lowest = random() % (257 - spread);
    tMosaic mosaic{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height)), seed};
    for (uint8_t& sample : mosaic.samples)
        sample = static_cast<uint8_t>(lowest + random() % spread);
    return mosaic;
}

tRgb referencePixel(const tMosaic& mosaic, const tRecipe& recipe, int x, int y)
{
    const viewpoint at(mosaic, recipe, std::clamp(x, 1, mosaic.width - 2),
                       recipe.method == Method::eEngine ? y : std::clamp(y, 1, mosaic.height - 2));
    const tRgb pixel =
        recipe.method == Method::eNearestNeighbor ? nearestPixel(at) : interpolatedPixel(at, recipe);
    if (!recipe.matrix)
        return pixel;

    const auto row = [&](size_t first) {
        const auto& m = *recipe.matrix;
        return std::clamp(
            (m[first] * pixel.red + m[first + 1] * pixel.green + m[first + 2] * pixel.blue) / 64, 0, 255);
    };
    return {row(0), row(3), row(6)};
}

reference_frame::reference_frame(const tMosaic& mosaic, const tRecipe& recipe)
    : m_mosaic(mosaic), m_recipe(recipe)
{
    for (int line = 0; line < mosaic.height; ++line) {
        for (int x = 0; x < mosaic.width; ++x) {
            const tRgb pixel =
                referencePixel(mosaic, recipe, x, recipe.topDown ? line : mosaic.height - 1 - line);
            for (const int value : {pixel.blue, pixel.green, pixel.red})
                m_bytes.push_back(static_cast<uint8_t>(value));
            if (recipe.bytesPerPixel == 4)
                m_bytes.push_back(0);
        }
    }
}

testing::AssertionResult reference_frame::matches(std::span<const uint8_t> actual) const
{
    if (actual.size() != size())
        return testing::AssertionFailure() << actual.size() << " bytes instead of " << size();
    const auto [expected, found] = std::mismatch(m_bytes.begin(), m_bytes.end(), actual.begin());
    if (expected == m_bytes.end())
        return testing::AssertionSuccess();

    const auto offset = static_cast<int>(expected - m_bytes.begin());
    const int pixel = offset / m_recipe.bytesPerPixel;
    return testing::AssertionFailure()
           << "seed " << m_mosaic.seed << ", " << m_mosaic.width << " x " << m_mosaic.height << ", "
           << m_recipe << ": byte " << offset % m_recipe.bytesPerPixel << " of pixel "
           << pixel % m_mosaic.width << " in memory line " << pixel / m_mosaic.width << " is " << +*found
           << ", not " << +*expected;
}

std::ostream& operator<<(std::ostream& out, const tRgb& colour)
{
    return out << "R" << colour.red << " G" << colour.green << " B" << colour.blue;
}

std::ostream& operator<<(std::ostream& out, const tRecipe& recipe)
{
    constexpr const char* kMethods[] = {"engine", "nearest neighbour", "bilinear", "edge sensing"};
    return out << kMethods[static_cast<int>(recipe.method)] << ' ' << kCells[recipe.pattern] << ", "
               << 8 * recipe.bytesPerPixel << " bits " << (recipe.topDown ? "top-down" : "bottom-up")
               << (recipe.roundsUp ? ", rounding" : "") << (recipe.equalises ? ", equalising" : "")
               << (recipe.matrix ? ", matrix" : "") << ", gains " << recipe.gains;
}

} // namespace tesmar::test
