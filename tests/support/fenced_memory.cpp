/*
 * Provides buffers with an inaccessible page on either side, and runs conversions between two of
 * them. A stray access beyond a fence faults at once, while a stray write on the near side of one
 * shows up as a changed filler byte. After each conversion, fenced_run checks the picture, then
 * the filler, then the x87 state, and stops at the first failure.
 */
#include "tests/support/fenced_memory.h"

#include <algorithm>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tesmar::test {
namespace {

constexpr size_t kFence = 4096;
// 4096 + 32768 + 4096 = 40960 bytes. Protection works on whole pages, so the capacity must be a
// multiple of the page size for both fences to hold.
constexpr size_t kMapped = kFence + fenced_memory::kCapacity + kFence;

// Code that has used an MMX register and not cleared it leaves the x87 stack full, and the product is NaN.
bool floatingPointWorks()
{
    // volatile keeps the product from being worked out at compile time. 1.5 times 2 is exactly 3,
    // so the comparison needs no tolerance.
    const volatile long double factor = 1.5L;
    return factor * 2 == 3;
}

} // namespace

#ifdef _WIN32

fenced_memory::fenced_memory()
    : m_begin(static_cast<uint8_t*>(VirtualAlloc(nullptr, kMapped, MEM_RESERVE, PAGE_NOACCESS)) + kFence)
{
    // Commits the middle alone; the fences stay reserved, and touching them faults.
    if (!VirtualAlloc(m_begin, kCapacity, MEM_COMMIT, PAGE_READWRITE))
        throw std::bad_alloc();
    std::fill_n(m_begin, kCapacity, kUntouched);
}

fenced_memory::~fenced_memory()
{
    // MEM_RELEASE wants the address that was reserved, not m_begin, and a size of 0.
    VirtualFree(m_begin - kFence, 0, MEM_RELEASE);
}

#else

fenced_memory::fenced_memory()
    : m_begin(static_cast<uint8_t*>(mmap(nullptr, kMapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) +
              kFence)
{
    // Opens the middle alone; the fences keep PROT_NONE.
    if (mprotect(m_begin, kCapacity, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    std::fill_n(m_begin, kCapacity, kUntouched);
}

fenced_memory::~fenced_memory()
{
    munmap(m_begin - kFence, kMapped);
}

#endif

// An empty span counts as untouched.
bool isUntouched(std::span<const uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](uint8_t byte) { return byte == fenced_memory::kUntouched; });
}

// The frame ends gap bytes before the upper fence. A frame of 684 bytes starts at 4 mod 16 with
// gap 0 and at 3 with gap 1, so 16 alignments cover every offset.
testing::AssertionResult fenced_run::agrees(const tMosaic& mosaic, const tRecipe& recipe,
                                            const Conversion& convert, size_t alignments)
{
    constexpr size_t kMargin = 64;
    const reference_frame expected(mosaic, recipe);
    const size_t samples = mosaic.samples.size();

    for (size_t gap = 0; gap < alignments; ++gap) {
        // Even gaps catch reads past the end of the source, odd ones reads before its start.
        const std::span source = gap % 2 == 0 ? m_source.last(samples) : m_source.first(samples);
        std::copy(mosaic.samples.begin(), mosaic.samples.end(), source.begin());
        // Margin, frame and gap together must fit into kCapacity.
        const std::span area = m_dest.last(kMargin + expected.size() + gap);
        std::fill(area.begin(), area.end(), fenced_memory::kUntouched);
        const std::span dest = area.subspan(kMargin, expected.size());

        convert(source.data(), dest.data());

        testing::AssertionResult result = expected.matches(dest);
        // With gap 0 nothing follows the frame, and the fence itself stands guard.
        if (result && !(isUntouched(area.first(kMargin)) && isUntouched(area.last(gap))))
            result = testing::AssertionFailure()
                     << "wrote outside the frame: " << recipe << ", width " << mosaic.width;
        if (result && !floatingPointWorks())
            result = testing::AssertionFailure()
                     << "spoilt the caller's floating point: " << recipe << ", width " << mosaic.width;
        if (!result)
            return result << " (destination at " << reinterpret_cast<uintptr_t>(dest.data()) % 16
                          << " mod 16)";
    }
    return testing::AssertionSuccess();
}

} // namespace tesmar::test
