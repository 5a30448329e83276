/*
 * Turns what CPUID and XGETBV report into one word of tCpuFeature bits. The probe reaches both
 * instructions through IProcessor, so it depends only on the registers it is handed. The
 * process-wide entry point runs it on the real processor at first use and afterwards answers from
 * an atomic.
 */
#include "filter/cpu_features.h"

#include "engine/settings.h"

#include <cpuid.h>

#include <atomic>

namespace tesmar {
namespace {

// Zero could not serve here, because it is the valid word of a processor with none of the
// features.
constexpr int32_t kNotProbed = -1;
constexpr uint32_t kBasicFeatureLeaf = 1;
constexpr uint32_t kExtendedFeatureLeaf = 7;
// Bits 1 and 2 of XCR0: the operating system saves the XMM registers and the upper halves of the
// YMM registers.
constexpr uint64_t kSseAndAvxState = 0x6;

struct CThisProcessor final : IProcessor {
    tRegisters cpuid(uint32_t leaf) const override
    {
        uint32_t eax = 0;
        tRegisters result{};
        // Leaf 7 takes a subleaf from ECX, so ECX must be set to 0 and not left as it was.
        __cpuid_count(leaf, 0, eax, result.ebx, result.ecx, result.edx);
        return result;
    }

    uint64_t enabledRegisterState() const override
    {
        uint32_t low = 0;
        uint32_t high = 0;
        asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        return uint64_t{high} << 32 | low;
    }
};

} // namespace

// The OSXSAVE test must stay ahead of enabledRegisterState(), since && then skips a read that
// would fault. AVX2 is looked up only after AVX has passed, so the word never holds eCpuAVX2
// without eCpuAVX.
int32_t probeCpuFeatures(const IProcessor& processor)
{
    const auto when = [](uint32_t reported, tCpuFeature feature) { return reported != 0 ? feature : 0; };
    const IProcessor::tRegisters basic = processor.cpuid(kBasicFeatureLeaf);
    int32_t word = when(basic.edx & bit_MMX, eCpuMMX) | when(basic.edx & bit_SSE, eCpuSSE) |
                   when(basic.edx & bit_SSE2, eCpuSSE2) | when(basic.ecx & bit_SSE3, eCpuSSE3) |
                   when(basic.ecx & bit_SSSE3, eCpuSSSE3) | when(basic.ecx & bit_SSE4_1, eCpuSSE41) |
                   when(basic.ecx & bit_SSE4_2, eCpuSSE42);

    // AVX is of use only where the operating system saves its registers.
    if ((basic.ecx & bit_OSXSAVE) && (basic.ecx & bit_AVX) &&
        (processor.enabledRegisterState() & kSseAndAvxState) == kSseAndAvxState)
        word |= eCpuAVX | when(processor.cpuid(kExtendedFeatureLeaf).ebx & bit_AVX2, eCpuAVX2);
    return word;
}

int32_t detectCpuFeatures()
{
    // Threads that meet here on the first call all store the same word.
    static constinit std::atomic<int32_t> word = kNotProbed;
    if (word == kNotProbed)
        word = probeCpuFeatures(CThisProcessor());
    return word;
}

} // namespace tesmar
