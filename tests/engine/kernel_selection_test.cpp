#include "engine/kernel_selection.h"

#include "engine/frame_loop.h"
#include "engine/portable_rows.h"
#include "kernels/sse2/sse2_rows.h"
#include "kernels/sse41/sse41_rows.h"
#include "kernels/ssse3/ssse3_rows.h"
#include "tests/support/families.h"
#include "tests/support/fenced_memory.h"

#include <set>

namespace tesmar::test {
namespace {

// The SIMD families give the same bytes, so only the function itself shows which was chosen.
TEST(KernelSelection, TakesTheHighestFamilyThatTheFeatureWordNames)
{
    const std::pair<int32_t, const tRowDispatch*> cases[] = {
        {0x000, &portableRowDispatch}, {0x34B, &portableRowDispatch}, {0x00F, &sse2RowDispatch},
        {0x01F, &ssse3RowDispatch},    {0x010, &ssse3RowDispatch},    {0x37F, &sse41RowDispatch},
        {0x020, &sse41RowDispatch}};
    std::set<RowKernelFn> chosen;
    for (const auto& [cpuFeatures, dispatch] : cases) {
        const tFrameDesc desc = descFor({}, {.bytesPerPixel = 3}, nullptr);
        const tDemosaicSettings settings = settingsFor({.equalises = true}, {"", cpuFeatures});
        tRowKernelContext context{};
        const RowKernelFn function = selectRowKernel(&desc, &settings, &context);
        EXPECT_EQ(function, (*dispatch)[12]) << cpuFeatures;
        EXPECT_EQ(context.kernelFlags, 12U) << "gains of 64 must take the functions without gains";
        chosen.insert(function);
    }
    EXPECT_EQ(chosen.size(), 4U);
}

TEST(KernelSelection, GivesFlagWordZeroForWhatIsNoFlagWord)
{
    for (const auto select : {sse2SelectRowKernel, ssse3SelectRowKernel, sse41SelectRowKernel})
        for (const uint32_t word : {16U, 24U, 0xFFFFFFFFU})
            EXPECT_EQ(select(word), select(0));
}

TEST(FrameLoop, ConvertsAFrameInBandsThatSeeTheirRealNeighbours)
{
    const tMosaic mosaic = randomMosaic(8, 7, Content::eNoisy, 3);
    const tRecipe recipe{.pattern = eRowGRGR, .topDown = false};
    EXPECT_TRUE(fenced_run().agrees(mosaic, recipe, [&](const uint8_t* source, uint8_t* dest) {
        const tFrameDesc desc = descFor(mosaic, recipe, dest);
        const tRowKernelContext context{};
        const auto line = [&](ptrdiff_t y) { return source + 8 * y; };
        for (const tFrameRows& band :
             {tFrameRows{line(1), line(0), nullptr, 0, 4, 8}, tFrameRows{nullptr, line(4), line(5), 4, 3, 8}})
            processFrameRows(&desc, &band, eRowGRGR, false, &context, portableSelectRowKernel(0));
    }));
}

} // namespace
} // namespace tesmar::test
