// Two adjacent bytes as one 16-bit word. In a vectorised loop a word is split or joined by a mask and a
// shift, where single bytes would need de-interleaving and widening.
#pragma once

#include "kernels/pixel_rules.h"

#include <bit>
#include <cstring>

namespace tesmar {

static_assert(std::endian::native == std::endian::little);

struct tBytePair {
    Sample first, second;
};

inline tBytePair loadBytePair(const uint8_t* bytes)
{
    uint16_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return {static_cast<Sample>(word & 0xFF), static_cast<Sample>(word >> 8)};
}

constexpr uint16_t joinBytes(Sample first, Sample second)
{
    return static_cast<uint16_t>(first | second << 8);
}

inline void storeWord(uint8_t* bytes, uint16_t word)
{
    std::memcpy(bytes, &word, sizeof word);
}

} // namespace tesmar
