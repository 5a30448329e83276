#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tesmar {

// The worst input for code that branches on its samples.
inline std::vector<uint8_t> noise(size_t samples)
{
    std::vector<uint8_t> bytes(samples);
    std::generate(bytes.begin(), bytes.end(),
                  [random = std::mt19937()]() mutable { return static_cast<uint8_t>(random()); });
    return bytes;
}

} // namespace tesmar
