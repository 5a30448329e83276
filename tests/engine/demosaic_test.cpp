/*
 * Runs the engine against a reference and checks what it must leave alone. One recipe is turned
 * into a frame description and settings for the engine, and also tells the reference what to
 * compute; where the engine should ignore a request, the two sides get different recipes. The
 * Family tests repeat for each kernel family that the processor can run, while the Engine tests
 * cover options, strides and frame limits.
 */
#include "engine/demosaic.h"

#include "engine/kernel_selection.h"
#include "tests/support/families.h"
#include "tests/support/fenced_memory.h"

#include <climits>

namespace tesmar::test {
namespace {

constexpr std::array<int16_t, 9> kMatrix{97, -20, -9, -14, 88, -5, 3, -31, 101};
// Coefficients at both ends of int16_t, where sums of products no longer fit in 16 bits.
constexpr std::array<int16_t, 9> kExtremeMatrix{32767, -32768, 5, -32768, 64, 32767, 32767, 32767, 32767};

// The mosaic must outlive the result, which refers to it. The settings come separately from the
// recipe, so a test can ask the engine for more than the reference applies.
fenced_run::Conversion engine(const tMosaic& mosaic, const tRecipe& recipe, const tDemosaicSettings& settings)
{
    return [&mosaic, recipe, settings](const uint8_t* source, uint8_t* dest) {
        const tFrameDesc desc = descFor(mosaic, recipe, dest);
        demosaicFrame(&desc, source, static_cast<uint32_t>(recipe.pattern), recipe.topDown, &settings);
    };
}

// Every pattern, output, kind and set of gains.
std::vector<tRecipe> everyKernel(const tFamily& family)
{
    // 4 patterns, 2 pixel sizes, 2 kinds and 4 sets of gains make 64 recipes. The SIMD families
    // are held to a reference that rounds up, so their output need not equal the portable one.
    std::vector<tRecipe> recipes;
    for (const int pattern : {0, 1, 2, 3})
        for (const int bytesPerPixel : {3, 4})
            for (const bool equalises : {false, true})
                for (const tRgb gains :
                     {tRgb{64, 64, 64}, tRgb{97, 50, 75}, tRgb{0, 255, 64}, tRgb{255, 64, 0}})
                    recipes.push_back({.pattern = pattern,
                                       .bytesPerPixel = bytesPerPixel,
                                       .roundsUp = family.isSimd(),
                                       .equalises = equalises,
                                       .gains = gains});
    return recipes;
}

class Family : public testing::TestWithParam<tFamily> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no kernel meets a processor
        // without its instructions.
        if (!GetParam().runsHere())
            GTEST_SKIP() << "this processor lacks the instruction set";
    }

    fenced_run m_run;
    // Raised before each mosaic. Every test gets a new fixture, so its seeds do not depend on the
    // tests that ran before.
    unsigned m_seed = 0;
};

INSTANTIATE_TEST_SUITE_P(Engine, Family, testing::Values(kPortable, kSse2, kSsse3, kSse41),
                         testing::PrintToStringParamName());

// The widths pass several SIMD steps, and the second batch of the portable BGR24 loop.
TEST_P(Family, EqualsTheReferenceAtEveryWidthAndAlignment)
{
    const tFamily& family = GetParam();
    // Narrower frames go to the portable kernels even when a SIMD family is asked for, and have
    // their own test below.
    for (int width = family.isSimd() ? 32 : 4; width <= 154; width += 2) {
        for (tRecipe recipe : everyKernel(family)) {
            for (const Content content : {Content::eNoisy, Content::eNearlyFlat}) {
                // The height alternates with the width: 4 gives 3 and 6 gives 4.
                const tMosaic mosaic = randomMosaic(width, 3 + width / 2 % 2, content, ++m_seed);
                // One mosaic in three is top-down. A width uses 64 * 2 = 128 seeds, which 3 does
                // not divide, so each recipe meets both line orders as the widths go by.
                recipe.topDown = m_seed % 3 == 0;
                ASSERT_TRUE(m_run.agrees(mosaic, recipe, engine(mosaic, recipe, settingsFor(recipe, family)),
                                         family.isSimd() ? 16 : 2));
            }
        }
    }
}

TEST_P(Family, AppliesTheMatrixOnlyIfPortable)
{
    for (const int width : {32, 128, 130, 398}) {
        for (tRecipe asked : everyKernel(GetParam())) {
            for (const Content content : {Content::eNoisy, Content::eNearlyFlat}) {
                asked.matrix = width == 130 ? kExtremeMatrix : kMatrix;
                // The engine is still asked for the matrix. Only the reference for a SIMD family
                // goes without it, so those kernels fail here if they apply it.
                tRecipe expected = asked;
                if (GetParam().isSimd())
                    expected.matrix.reset();
                const tMosaic mosaic = randomMosaic(width, 5, content, ++m_seed);
                ASSERT_TRUE(
                    m_run.agrees(mosaic, expected, engine(mosaic, asked, settingsFor(asked, GetParam()))));
            }
        }
    }
}

TEST_P(Family, LeavesNarrowFramesToThePortableFamily)
{
    for (int width = 4; width < 32; width += 2) {
        // The matrix reveals which kernels ran: the SIMD ones ignore it, so they would miss this
        // reference.
        const tRecipe recipe{.pattern = 1, .matrix = kMatrix};
        const tMosaic mosaic = randomMosaic(width, 3, Content::eNoisy, ++m_seed);
        ASSERT_TRUE(m_run.agrees(mosaic, recipe, engine(mosaic, recipe, settingsFor(recipe, GetParam()))));
    }
}

TEST_P(Family, IgnoresARowTypeAboveThree)
{
    const fenced_memory memory;
    // An empty span at the end of the memory starts at the fence, so a kernel that reads a sample
    // before it checks the row type faults.
    const uint8_t* const unreadable = memory.last(0).data();
    const std::span dest = memory.first(128);
    tRowWindow window{unreadable, unreadable, unreadable, dest.data(), 32};
    for (tRecipe recipe : everyKernel(GetParam())) {
        recipe.matrix = kMatrix;
        const tFrameDesc desc = descFor({}, recipe, nullptr);
        const tDemosaicSettings settings = settingsFor(recipe, GetParam());
        tRowKernelContext context{};
        const RowKernelFn rowFn = selectRowKernel(&desc, &settings, &context);
        // 4 is the first value past the patterns; the other two would be negative, and so below
        // the limit, in a signed comparison.
        for (const uint32_t rowType : {4U, 0x80000000U, 0xFFFFFFFFU})
            rowFn(&context, &window, rowType);
        ASSERT_TRUE(isUntouched(dest)) << recipe;
    }
}

TEST(Engine, IgnoresGainsAndMatrixThatAreNotAskedFor)
{
    const tMosaic mosaic = randomMosaic(8, 4, Content::eNearlyFlat, 1);
    tDemosaicSettings settings = settingsFor({.gains = {10, 20, 30}, .matrix = kMatrix}, kPortable);
    // Turns the lowest three options off and all the others on, with the gains and the matrix
    // still filled in. The reference gets an empty recipe, so none of this may show.
    settings.optionFlags = ~0x7;
    EXPECT_TRUE(fenced_run().agrees(mosaic, {}, engine(mosaic, {}, settings)));
}

TEST(Engine, AppliesALoneGain)
{
    const tMosaic mosaic = randomMosaic(8, 4, Content::eNoisy, 1);
    // Each set moves a different channel off 64, so a decision based on one or two of the gains
    // would fail for some set.
    for (const tRgb gains : {tRgb{80, 64, 64}, tRgb{64, 80, 64}, tRgb{64, 64, 80}}) {
        const tRecipe recipe{.gains = gains};
        EXPECT_TRUE(
            fenced_run().agrees(mosaic, recipe, engine(mosaic, recipe, settingsFor(recipe, kPortable))));
    }
}

TEST(Engine, GivesBgrx32ForAnUnknownFourcc)
{
    const tMosaic mosaic = randomMosaic(8, 4, Content::eNoisy, 1);
    const tRecipe recipe{.bytesPerPixel = 4};
    const tDemosaicSettings settings = settingsFor(recipe, kPortable);
    EXPECT_TRUE(fenced_run().agrees(mosaic, recipe, [&](const uint8_t* source, uint8_t* dest) {
        tFrameDesc desc = descFor(mosaic, recipe, dest);
        // Replaces the code that descFor chose, while the reference still expects four bytes per
        // pixel.
        desc.fourcc = makeFourcc("BGR3");
        demosaicFrame(&desc, source, eRowBGBG, true, &settings);
    }));
}

TEST(Engine, KeepsThePaddingOfAWideStride)
{
    const tMosaic mosaic = randomMosaic(6, 3, Content::eNoisy, 2);
    const tRecipe recipe{.bytesPerPixel = 3, .topDown = false};
    // Six pixels of three bytes make 18, which leaves two bytes of padding in each line.
    constexpr size_t kLine = 18, kStride = 20;
    const fenced_memory memory;
    const std::span dest = memory.last(3 * kStride);
    tFrameDesc desc = descFor(mosaic, recipe, dest.data());
    desc.destStride = kStride;
    const tDemosaicSettings settings = settingsFor(recipe, kPortable);

    demosaicFrame(&desc, mosaic.samples.data(), eRowBGBG, false, &settings);

    // The reference compares lines without gaps, so the padding is checked and left out line by
    // line.
    std::vector<uint8_t> packed;
    for (size_t start = 0; start < dest.size(); start += kStride) {
        std::copy_n(&dest[start], kLine, std::back_inserter(packed));
        EXPECT_TRUE(isUntouched(dest.subspan(start + kLine, kStride - kLine)));
    }
    EXPECT_TRUE(reference_frame(mosaic, recipe).matches(packed));
}

TEST(Engine, TouchesNothingOutsideTheFrameLimits)
{
    // Odd or narrow widths, too few lines, and row types above 3. The last width is even and large
    // enough, so only an upper limit can refuse it.
    const struct {
        int32_t width, height;
        uint32_t rowType;
    } cases[] = {{33, 4, 0},  {2, 4, 0},        {0, 4, 0},  {-4, 4, 0},          {32, 2, 0},
                 {32, -4, 0}, {32, INT_MIN, 0}, {32, 4, 4}, {32, 4, 0x80000000}, {INT_MAX - 1, INT_MAX, 0}};
    const fenced_memory memory;
    const std::span dest = memory.first(1024);
    // Nothing can be read from here, so a frame has to be refused before its first sample is
    // fetched.
    const uint8_t* const unreadable = memory.last(0).data();
    for (const auto& c : cases) {
        for (const tFamily& family : {kPortable, kSse2}) {
            const tFrameDesc desc{dest.data(), 0, kFourccRGB32, c.width, c.height, 256};
            const tDemosaicSettings settings = settingsFor({}, family);
            demosaicFrame(&desc, unreadable, c.rowType, true, &settings);
            EXPECT_TRUE(isUntouched(dest)) << c.width << " x " << c.height << ", row type " << c.rowType;
        }
    }
}

} // namespace
} // namespace tesmar::test
