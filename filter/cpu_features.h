#pragma once

#include <cstdint>

namespace tesmar {

// The tCpuFeature word of this processor and operating system, probed once per process.
int32_t detectCpuFeatures();

// The two instructions that the probe uses.
struct IProcessor {
    struct tRegisters {
        uint32_t ebx, ecx, edx;
    };

    virtual tRegisters cpuid(uint32_t leaf) const = 0;
    // XCR0. Reading it faults unless CPUID reports OSXSAVE.
    virtual uint64_t enabledRegisterState() const = 0;
    virtual ~IProcessor() = default;
};

int32_t probeCpuFeatures(const IProcessor& processor);

} // namespace tesmar
