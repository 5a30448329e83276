#include "filter/cpu_features.h"

#include "engine/settings.h"

#include <gtest/gtest.h>

#include <optional>

namespace tesmar::test {
namespace {

struct CDescribedProcessor : IProcessor {
    CDescribedProcessor(uint32_t features, std::optional<uint64_t> enabled) : ecx(features), xcr0(enabled) {}
    uint32_t ecx;
    std::optional<uint64_t> xcr0; // none: reading it would fault

    tRegisters cpuid(uint32_t leaf) const override
    {
        return leaf == 1 ? tRegisters{0, ecx, 0x06800000} : tRegisters{leaf == 7 ? 0x20U : 0, 0, 0};
    }

    uint64_t enabledRegisterState() const override { return xcr0.value(); }
};

TEST(CpuFeatures, CountAvxOnlyWhereTheSystemSavesItsRegisters)
{
    const std::pair<CDescribedProcessor, int32_t> cases[] = {
        {{0x00000000, std::nullopt}, 0x007}, {{0x00000201, std::nullopt}, 0x01F},
        {{0x00080201, std::nullopt}, 0x03F}, {{0x10180201, std::nullopt}, 0x07F},
        {{0x18180201, 0x3}, 0x07F},          {{0x18180201, 0x7}, 0x37F},
    };
    for (const auto& [processor, word] : cases)
        EXPECT_EQ(probeCpuFeatures(processor), word) << std::hex << processor.ecx;
}

TEST(CpuFeatures, AgreeWithTheCompilersOwnProbe)
{
    EXPECT_TRUE(detectCpuFeatures() & eCpuSSE2);
    EXPECT_EQ((detectCpuFeatures() & eCpuSSE41) != 0, __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ((detectCpuFeatures() & eCpuAVX2) != 0, __builtin_cpu_supports("avx2") != 0);
}

} // namespace
} // namespace tesmar::test
