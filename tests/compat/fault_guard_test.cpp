/*
 * Checks which faults end a guarded call and which go past the guard. An access violation inside
 * it abandons the rest of the routine and returns to the caller; another exception, or a violation
 * outside, reaches the handler for unhandled ones. The first test runs a conversion into a real
 * fault, and the others raise theirs with RaiseException.
 */
#include "compat/fault_guard.h"

#include "compat/transform_method.h"
#include "tests/support/fenced_memory.h"
#include "tests/support/unhandled_exceptions.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace tesmar::test {
namespace {

void raiseAccessViolation()
{
    // The kind of access, 0 for a read, and the address.
    const ULONG_PTR readOfNull[] = {0, 0};
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 2, readOfNull);
}

TEST(FaultGuard, EndsARoutineAtARealFault)
{
    if (sizeof(void*) == 4 && std::getenv("TESMAR_EMULATE_WIN32"))
        GTEST_SKIP() << "the emulator reports a page fault as an illegal instruction";

    // The source ends after four of eight lines, so lines 1 and 2 are the only ones to be finished.
    constexpr size_t kStride = size_t{16} * 4;
    const tMosaic mosaic = randomMosaic(16, 4, Content::eNoisy, 1);
    const fenced_memory sourceMemory, destMemory;
    const std::span source = sourceMemory.last(mosaic.samples.size());
    std::copy(mosaic.samples.begin(), mosaic.samples.end(), source.begin());
    const std::span dest = destMemory.first(8 * kStride);
    const tTesmarOptions options{1, 1, 1, tTesmarOptions::eBilinear};

    guardedCompatRGB32(source.data(), dest.data(), 16, -8, &options);

    EXPECT_TRUE(isUntouched(dest.first(kStride)));
    EXPECT_TRUE(isUntouched(dest.subspan(4 * kStride)));
    std::copy_n(&dest[kStride], kStride, &dest[0]);
    std::copy_n(&dest[2 * kStride], kStride, &dest[3 * kStride]);
    EXPECT_TRUE(reference_frame(mosaic, {Method::eBilinear}).matches(dest.first(4 * kStride)));

    // Null options: the call only has to return.
    guardedCompatRGB24(source.data(), dest.data(), 16, 4, nullptr);
}

TEST(FaultGuard, ContainsViolationsOnSeveralThreadsAtOnce)
{
    constexpr int kThreads = 4, kRounds = 100;
    std::atomic<int> begun = 0, completed = 0, returned = 0;
    {
        // The threads join at the end of this scope, so the counters are final when they are
        // compared.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread)
            threads.emplace_back([&] {
                for (int round = 0; round < kRounds; ++round) {
                    runGuarded([&] {
                        ++begun;
                        // The 50 even rounds of each thread stop between the two counters: 400
                        // begin, 200 complete and 400 return.
                        if (round % 2 == 0)
                            raiseAccessViolation();
                        ++completed;
                    });
                    ++returned;
                }
            });
    }
    EXPECT_EQ(begun, kThreads * kRounds);
    EXPECT_EQ(completed, kThreads * kRounds / 2);
    EXPECT_EQ(returned, kThreads * kRounds);
}

TEST(FaultGuard, PassesOnOtherFaultsAndThoseOutsideIt)
{
    // Three exceptions are raised and two recorded, because the guard keeps the second. They are
    // raised as continuable, so the test can go on after each.
    const unhandled_exceptions unhandled;
    runGuarded([] { RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 0, nullptr); });
    runGuarded([] { raiseAccessViolation(); });
    raiseAccessViolation();

    EXPECT_EQ(unhandled.codes(), (std::vector<DWORD>{EXCEPTION_IN_PAGE_ERROR, EXCEPTION_ACCESS_VIOLATION}));
}

} // namespace
} // namespace tesmar::test
