/*
 * Compares the guarded RGB24 and RGB32 routines with the reference over sizes, modes, flags and
 * line orders, then checks that bad arguments leave the destination alone. A recipe tells the
 * reference what to expect, and the options tell the routine the same in its own terms.
 */
#include "compat/transform_method.h"

#include "tests/support/captured_diagnostics.h"
#include "tests/support/fenced_memory.h"

#include <climits>

namespace tesmar::test {
namespace {

// The mosaic is held by reference and must outlive the result, while the recipe and options are
// copied. The sign of the height carries the line order: five lines go in as -5 when top-down.
fenced_run::Conversion compat(const tMosaic& mosaic, const tRecipe& recipe, const tTesmarOptions& options)
{
    return [&mosaic, recipe, options](const uint8_t* source, uint8_t* dest) {
        const auto entry = recipe.bytesPerPixel == 3 ? guardedCompatRGB24 : guardedCompatRGB32;
        entry(source, dest, mosaic.width, recipe.topDown ? -mosaic.height : mosaic.height, &options);
    };
}

TEST(Compat, AllTwelveRoutinesEqualTheReference)
{
    // The last row expects pattern 0 again, as the first does with 1 and 1: a flag counts as set
    // whenever it is not zero.
    const struct {
        int pattern;
        int32_t firstLineRG, firstPixelGreen;
    } flags[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}, {0, -8, 2}};
    const Method methods[] = {Method::eNearestNeighbor, Method::eBilinear, Method::eEdgeSensing};

    fenced_run run;
    unsigned seed = 0;
    for (int width = 4; width <= 154; width += 2) {
        for (const Content content : {Content::eNoisy, Content::eNearlyFlat}) {
            // The height takes turns with the width: 4 gives 3 + 1 = 4, 6 gives 3 and 8 gives 5.
            const tMosaic mosaic = randomMosaic(width, 3 + width % 3, content, ++seed);
            for (const int32_t mode : {0, 1, 2})
                for (const auto& f : flags)
                    for (const int bytesPerPixel : {3, 4})
                        for (const bool topDown : {false, true}) {
                            // The mode is also the index of the method, so the array above must
                            // keep the order of the modes.
                            const tRecipe recipe{methods[mode], f.pattern, bytesPerPixel, topDown};
                            // The reference never sees the 99, so that option must not affect the
                            // output.
                            const tTesmarOptions options{f.firstLineRG, f.firstPixelGreen, 99, mode};
                            ASSERT_TRUE(run.agrees(mosaic, recipe, compat(mosaic, recipe, options)));
                        }
        }
    }
}

TEST(Compat, TouchesNothingForABadModeOrFrame)
{
    const std::string kBadMode = "TesmarTransform: check failed: mode <= tTesmarOptions::eEdgeSensing, file "
                                 "transform_method, line 572\n";
    // Only a bad mode is reported; a bad frame is refused silently. Width 5 is odd, 2 is too
    // narrow, and two lines are too few in either order. INT_MIN has no positive counterpart to
    // serve as a line count.
    const struct {
        int32_t width, height, mode;
        std::string diagnostic{};
    } cases[] = {
        {4, 4, 3, kBadMode}, {4, 4, -1, kBadMode}, {5, 4, 1}, {2, 4, 1},       {-4, 4, 1},
        {4, 2, 1},           {4, -2, 1},           {4, 0, 1}, {4, INT_MIN, 1}, {INT_MAX - 1, -INT_MAX, 1}};

    // The source is readable: the guard would hide a fault, but not what a routine wrote.
    const std::vector<uint8_t> source(1024);
    const fenced_memory memory;
    const std::span dest = memory.first(fenced_memory::kCapacity);
    for (const auto& c : cases) {
        for (const auto entry : {guardedCompatRGB24, guardedCompatRGB32}) {
            const tTesmarOptions options{1, 1, 1, c.mode};
            EXPECT_EQ(diagnosticsOf([&] { entry(source.data(), dest.data(), c.width, c.height, &options); }),
                      c.diagnostic);
            EXPECT_TRUE(isUntouched(dest)) << c.width << " x " << c.height << ", mode " << c.mode;
        }
    }
}

} // namespace
} // namespace tesmar::test
