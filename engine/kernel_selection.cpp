/*
 * Picks the row kernel for a frame and fills the context that the kernel will read. Settings and
 * output format are first reduced to one flag word, which decides the matrix and gain vectors and
 * then goes to the selector of one processor family. Context and kernel belong together, since
 * both follow from the same flags.
 */
#include "engine/kernel_selection.h"

#include "engine/portable_rows.h"
#include "kernels/sse2/sse2_rows.h"
#include "kernels/sse41/sse41_rows.h"
#include "kernels/ssse3/ssse3_rows.h"

#include <algorithm>

namespace tesmar {
namespace {

uint32_t flagWordFor(const tFrameDesc& desc, const tDemosaicSettings& settings)
{
    uint32_t flags = static_cast<uint32_t>(settings.optionFlags) & (eUseMatrix | eUseGains | eGreenEqualise);
    if (outputOf(desc) == Output::eBGR24)
        flags |= eOutputRGB24;
    // Gains of unity change nothing, so the kernel without gains serves.
    if (settings.gainRed == kUnity && settings.gainBlue == kUnity && settings.gainGreen == kUnity)
        flags &= ~uint32_t{eUseGains};
    return flags;
}

tLanes alternating(int16_t even, int16_t odd)
{
    return {{even, odd, even, odd, even, odd, even, odd}};
}

tLanes everyLane(int16_t value)
{
    return alternating(value, value);
}

void spreadGains(tRowKernelContext& context, int16_t red, int16_t green, int16_t blue)
{
    context.gainR = everyLane(red);
    context.gainB = everyLane(blue);
    context.gainG = everyLane(green);
    // Even lanes take the first colour of the pair in the name and odd lanes the second.
    context.gainsBGBG = alternating(blue, green);
    context.gainsGBGB = alternating(green, blue);
    context.gainsGRGR = alternating(green, red);
    context.gainsRGRG = alternating(red, green);
}

} // namespace

RowKernelFn selectRowKernel(const tFrameDesc* desc, const tDemosaicSettings* settings,
                            tRowKernelContext* context)
{
    const uint32_t flags = flagWordFor(*desc, *settings);
    context->kernelFlags = flags;

    if (flags & eUseMatrix) {
        std::transform(std::begin(settings->matrix), std::end(settings->matrix), context->matrix, everyLane);
        context->matrixActive = 1;
    }
    if (flags & eUseGains) {
        spreadGains(*context, settings->gainRed, settings->gainGreen, settings->gainBlue);
        context->gainsActive = 1;
    } else {
        // The vectors are filled even without gains, so that the context holds neutral factors
        // rather than the caller's zeros.
        spreadGains(*context, kUnity, kUnity, kUnity);
    }

    // The tests run from SSE4.1 down, so with several bits set the highest family wins: SSE2 and
    // SSE4.1 together give SSE4.1.
    if (settings->cpuFeatures & eCpuSSE41)
        return sse41SelectRowKernel(flags);
    if (settings->cpuFeatures & eCpuSSSE3)
        return ssse3SelectRowKernel(flags);
    if (settings->cpuFeatures & eCpuSSE2)
        return sse2SelectRowKernel(flags);
    return portableSelectRowKernel(flags);
}

} // namespace tesmar
