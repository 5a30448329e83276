/*
 * Runs single blocks of the SSSE3 and SSE4.1 row kernels on random three-line mosaics and compares
 * them with the reference. A block_case holds the lines, the window and the context for one
 * recipe, and forEachCase walks through the recipes. The tests pick the kernel from its table by
 * phase(), let it write into local planes, and hand these back to the case to be checked.
 */
#include "engine/kernel_selection.h"
#include "kernels/sse41/sse41_rows.h"
#include "kernels/ssse3/ssse3_rows.h"
#include "tests/support/families.h"
#include "tests/support/fenced_memory.h"

namespace tesmar::test {
namespace {

// With the struct aligned to 16 and each plane 16 bytes long, all three planes start on a 16-byte
// boundary.
struct alignas(16) tStoredPlanes {
    uint8_t red[16], green[16], blue[16];
};

// Three lines that each end at a fence, and what the pixels of the middle one should be.
class block_case {
public:
    static constexpr int32_t kColumn = 3;

    // The mosaic is two columns wider than the memory that the kernel may read, and those two are
    // zero. For 16 columns, the reference thus sees zeros in columns 16 and 17, which is what
    // pixel 16 and its right-hand neighbour must count as.
    block_case(int columns, const tRecipe& recipe, unsigned seed)
        : m_recipe(recipe),
          m_mosaic(randomMosaic(columns + 2, 3, seed % 2 ? Content::eNoisy : Content::eNearlyFlat, seed))
    {
        const uint8_t* lines[3];
        for (int y = 0; y < 3; ++y) {
            // The line ends at the upper fence, so reading a sample past the last column faults.
            const std::span line = m_memory[y].last(static_cast<size_t>(columns));
            const auto start = m_mosaic.samples.begin() + ptrdiff_t{y} * m_mosaic.width;
            std::copy_n(start, columns, line.begin());
            std::fill_n(start + columns, 2, 0);
            // Moves the line's origin back, so that column kColumn is sample 0 of the mosaic.
            lines[y] = line.data() - kColumn;
        }
        window = {lines[0], lines[1], lines[2], nullptr, 0};

        const tFrameDesc desc{};
        const tDemosaicSettings settings = settingsFor(recipe, kPortable);
        // Called for the context it is given; its result is not used, because the tests call the
        // blocks themselves.
        selectRowKernel(&desc, &settings, &context);
    }

    // The kernels work on the middle line, whose row type is the one that follows the pattern's
    // first row.
    size_t phase() const { return kRowTypeNext[m_recipe.pattern]; }

    void expectPixels(const tStoredPlanes& planes, int firstPixel, int count) const
    {
        // A failed ASSERT leaves this function only; the loop over the cases goes on.
        for (int j = 0; j < count; ++j)
            ASSERT_EQ((tRgb{planes.red[j], planes.green[j], planes.blue[j]}),
                      referencePixel(m_mosaic, m_recipe, firstPixel + j, 1))
                << m_recipe << ", seed " << m_mosaic.seed << ", pixel " << firstPixel + j;
    }

    void expectGainedSamples(const uint8_t* samples, int y) const
    {
        const int gainsByRowType[4][2] = {{m_recipe.gains.blue, m_recipe.gains.green},
                                          {m_recipe.gains.green, m_recipe.gains.blue},
                                          {m_recipe.gains.green, m_recipe.gains.red},
                                          {m_recipe.gains.red, m_recipe.gains.green}};
        const int* const gains = gainsByRowType[y == 1 ? phase() : static_cast<size_t>(m_recipe.pattern)];
        const auto line = m_mosaic.samples.begin() + ptrdiff_t{y} * m_mosaic.width;
        // A gain of 64 leaves a sample as it is. With 120, a sample of 200 becomes 375 and is held
        // at 255; with 50 it becomes 156, the fraction being dropped.
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(samples[x], std::min(255, line[x] * gains[x % 2] / 64))
                << m_recipe << ", " << x << ", " << y;
    }

    tRowKernelContext context{};
    tRowWindow window{};

private:
    tRecipe m_recipe;
    tMosaic m_mosaic;
    fenced_memory m_memory[3];
};

// Gives 4 patterns x 2 x 2 gains x 8 repeats = 128 cases, with seeds 1 to 128. Eight seeds in a
// row hold four odd and four even ones, so each recipe meets both noisy and nearly flat content.
void forEachCase(int columns, const std::function<void(const block_case&, bool equalises)>& check)
{
    unsigned seed = 0;
    for (const int pattern : {0, 1, 2, 3})
        for (const bool equalises : {false, true})
            for (const tRgb gains : {tRgb{64, 64, 64}, tRgb{120, 50, 75}})
                for (int repeat = 0; repeat < 8; ++repeat)
                    check({columns,
                           {.pattern = pattern, .roundsUp = true, .equalises = equalises, .gains = gains},
                           ++seed},
                          equalises);
}

// Pixels after definedPixels are not compared, so a kernel may leave anything there.
void expectBlocks(const tBlockOperation& plain, const tBlockOperation& equalising, int definedPixels)
{
    forEachCase(16, [&](const block_case& c, bool equalises) {
        tStoredPlanes out{};
        (equalises ? equalising : plain)[c.phase()](c.kColumn, &c.context, &c.window, out.red, out.green,
                                                    out.blue);
        c.expectPixels(out, 1, definedPixels);
    });
}

TEST(BlockOperations, Ssse3DefinesAllSixteenPixels)
{
    if (!kSsse3.runsHere())
        GTEST_SKIP() << "this processor lacks SSSE3";
    expectBlocks(ssse3RowBlock, ssse3RowBlockGreenEq, 16);
}

TEST(BlockOperations, Sse41GivesLoadsBlocksAndPairs)
{
    if (!kSse41.runsHere())
        GTEST_SKIP() << "this processor lacks SSE4.1";

    forEachCase(16, [](const block_case& c, bool /*equalises*/) {
        alignas(16) uint8_t lines[3][16];
        sse41RowLoad[c.phase()](c.kColumn, &c.context, &c.window, lines[0], lines[1], lines[2]);
        for (int y = 0; y < 3; ++y)
            c.expectGainedSamples(lines[y], y);
    });

    // Fourteen pixels, 1 to 14, are those whose neighbours on both sides lie within the 16 loaded
    // columns.
    expectBlocks(sse41RowBlock, sse41RowBlockGreenEq, 14);

    forEachCase(32, [](const block_case& c, bool equalises) {
        // The pair is given the column of pixel 1, the first that it yields, whereas the single
        // blocks are given that of sample 0. It yields pixels 1 to 16 in merged and 17 to 27 in
        // rest.
        tStoredPlanes merged{}, rest{};
        (equalises ? sse41RowBlockPairGreenEq : sse41RowBlockPair)[c.phase()](
            &c.context, &c.window, c.kColumn + 1, merged.red, merged.green, merged.blue, rest.red, rest.green,
            rest.blue);
        c.expectPixels(merged, 1, 16);
        c.expectPixels(rest, 17, 11);
    });
}

} // namespace
} // namespace tesmar::test
