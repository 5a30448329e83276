// The frames that can be converted, on either road.
#pragma once

#include "kernels/row_contract.h"

#include <cstdint>
#include <limits>

namespace tesmar {

inline constexpr int32_t kMinFrameWidth = 4;
inline constexpr int32_t kMinFrameLines = 3;
inline constexpr int32_t kMinSimdWidth = 32;

// The lines of a bitmap whose height is signed by its line order. INT32_MIN needs the wider result.
constexpr int64_t lineCountOf(int32_t height)
{
    return height < 0 ? -int64_t{height} : height;
}

constexpr size_t bytesPerPixel(Output output)
{
    return output == Output::eBGR24 ? kBytesPerPixel<Output::eBGR24> : kBytesPerPixel<Output::eBGRX32>;
}

// Exact for any width that is not negative and any result of lineCountOf().
constexpr uint64_t outputFrameBytes(int32_t width, int64_t lines, Output output)
{
    return static_cast<uint64_t>(width * lines) * bytesPerPixel(output);
}

// Within these limits every offset into the frame also fits a ptrdiff_t.
constexpr bool isWithinFrameLimits(int32_t width, int64_t lines, Output output)
{
    return width >= kMinFrameWidth && width % 2 == 0 && lines >= kMinFrameLines &&
           lines <= std::numeric_limits<int32_t>::max() &&
           outputFrameBytes(width, lines, output) <= uint64_t{std::numeric_limits<ptrdiff_t>::max()};
}

} // namespace tesmar
