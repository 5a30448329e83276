#pragma once

#include "tests/support/reference.h"

#include <functional>
#include <span>

namespace tesmar::test {

// Memory between two pages that fault on any access.
class fenced_memory {
public:
    static constexpr size_t kCapacity = size_t{32} * 1024;
    static constexpr uint8_t kUntouched = 0xA5;

    fenced_memory();
    ~fenced_memory();
    fenced_memory(const fenced_memory&) = delete;
    fenced_memory& operator=(const fenced_memory&) = delete;

    std::span<uint8_t> first(size_t size) const { return {m_begin, size}; }
    std::span<uint8_t> last(size_t size) const { return {m_begin + kCapacity - size, size}; }

private:
    uint8_t* m_begin;
};

bool isUntouched(std::span<const uint8_t> bytes);

// Runs conversions between fenced buffers and compares them with the reference.
class fenced_run {
public:
    using Conversion = std::function<void(const uint8_t* source, uint8_t* dest)>;

    // Converts once for each of so many destination alignments. The source lies against its lower and its
    // upper fence in turn, and the bytes around the destination and the x87 stack must stay as they were.
    testing::AssertionResult agrees(const tMosaic& mosaic, const tRecipe& recipe, const Conversion& convert,
                                    size_t alignments = 2);

private:
    fenced_memory m_source, m_dest;
};

} // namespace tesmar::test
