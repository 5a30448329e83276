// How every SIMD family walks a line of an even width from 32 up: a head, a main loop of 24 pixels a
// step, and a tail that ends exactly at the last pixel. Where they overlap they write equal values.
//
// A family provides:
//   rowBlock<kind, phase>(context, window, column)           the planes of one block
//   mainStep<Store, kind, rowType>(context, window, pixel)   24 pixels stored, from two merged blocks
//   repeatLeftEdge(plane)    bytes 0, 0, 1, 2 ... 14
//   repeatRightEdge(plane)   bytes 7, 8 ... 13, 13, in the lower half
//
// A position is the next pixel to write. The row functions are flattened, so their loops hold no calls.
#pragma once

#include "kernels/row_contract.h"
#include "kernels/simd_block.h"
#include "kernels/simd_store.h"
#include "kernels/variant_table.h"

namespace tesmar {
namespace {

inline constexpr uint32_t kBlockColumns = 16;
inline constexpr uint32_t kGroupPixels = 8;
inline constexpr int32_t kHeadPixels = 12;
inline constexpr uint32_t kStepPixels = 24;
inline constexpr uint32_t kStepColumns = 32; // no family's step reads further ahead of its position

// A step keeps this many pixels of its first block and takes the rest from a second block, which
// therefore has the other phase.
inline constexpr int kFirstBlockPixels = 13;
inline constexpr uint32_t kSecondBlockColumn = kFirstBlockPixels - 1;

// Writes 16 pixels from an even position. The last is provisional, and what follows writes it again.
template <class Family, class Store, Kind kind, tRowType rowType>
[[gnu::flatten]] void rowHead(const tRowKernelContext* context, const tRowWindow* window, int32_t* position)
{
    const auto pixel = static_cast<uint32_t>(*position);
    const tPlanes block = Family::template rowBlock<kind, rowType>(*context, *window, pixel);
    storeSixteenPixels<Store>(window->destLine, pixel, eachPlane(Family::repeatLeftEdge, block));
    *position += kHeadPixels;
}

// rowType is the type that the line shows from the position.
template <class Family, class Store, Kind kind, tRowType rowType>
[[gnu::flatten]] void rowMain(const tRowKernelContext* context, const tRowWindow* window, int32_t* position)
{
    // A vector store may alias anything; a copy of the window can stay in registers.
    const tRowWindow lines = *window;
    auto pixel = static_cast<uint32_t>(*position);
    for (; pixel < lines.width - kStepColumns; pixel += kStepPixels)
        Family::template mainStep<Store, kind, rowType>(*context, lines, pixel);
    *position = static_cast<int32_t>(pixel);
}

template <class Family, Kind kind, tRowType rowType>
constexpr auto rowMainStreaming = rowMain<Family, tStreamRGB32, kind, rowType>;

template <class Family, class Store, Kind kind, tRowType phase>
uint32_t tailSteps(const tRowKernelContext& context, const tRowWindow& window, uint32_t pixel)
{
    for (; pixel <= window.width - kBlockColumns; pixel += kGroupPixels)
        Store::eightPixels(window.destLine, pixel,
                           Family::template rowBlock<kind, phase>(context, window, pixel - 1));
    return pixel;
}

// Finishes the line from a position of either parity.
template <class Family, class Store, Kind kind, tRowType rowType>
[[gnu::flatten]] void rowTail(const tRowKernelContext* context, const tRowWindow* window, int32_t position)
{
    const auto start = static_cast<uint32_t>(position);
    const uint32_t pixel =
        start % 2 == 0 ? tailSteps<Family, Store, kind, kRowTypeNeighbour[rowType]>(*context, *window, start)
                       : tailSteps<Family, Store, kind, rowType>(*context, *window, start);

    const uint32_t lastColumn = window->width - kBlockColumns;
    const uint32_t lastGroup = window->width - kGroupPixels;
    const tPlanes last = Family::template rowBlock<kind, rowType>(*context, *window, lastColumn);
    if (pixel < lastGroup)
        Store::eightPixels(window->destLine, lastColumn + 1, last);
    Store::eightPixels(window->destLine, lastGroup, eachPlane(Family::repeatRightEdge, last));
}

template <auto head, auto middle, auto tail>
void rowGlueRGB24(const tRowKernelContext* context, const tRowWindow* window)
{
    int32_t position = 0;
    head(context, window, &position);
    middle(context, window, &position);
    tail(context, window, position);
}

// Steps back into what the head wrote until a pixel starts on a 16-byte boundary, so that the middle
// can be streamed. From an odd position the line shows the neighbouring row type, and oddStreaming is
// the main of that type. In a line off a 4-byte boundary no pixel is aligned.
template <auto head, auto unaligned, auto evenStreaming, auto oddStreaming, auto tail>
void rowGlueRGB32(const tRowKernelContext* context, const tRowWindow* window)
{
    constexpr size_t kPixelBytes = kBytesPerPixel<Output::eBGRX32>;
    int32_t position = 0;
    head(context, window, &position);

    const uint8_t* const next = window->destLine + static_cast<size_t>(position) * kPixelBytes;
    const size_t pastBoundary = reinterpret_cast<uintptr_t>(next) % sizeof(__m128i);
    if (pastBoundary % kPixelBytes != 0) {
        unaligned(context, window, &position);
    } else {
        position -= static_cast<int32_t>(pastBoundary / kPixelBytes);
        (position % 2 == 0 ? evenStreaming : oddStreaming)(context, window, &position);
    }
    tail(context, window, position);
}

template <class Glue, Output output, Kind kind>
int32_t rowDispatch(const tRowKernelContext* context, tRowWindow* window, uint32_t rowType)
{
    switch (rowType) {
    case eRowBGBG: Glue::template kLine<output, kind, eRowBGBG>(context, window); break;
    case eRowGBGB: Glue::template kLine<output, kind, eRowGBGB>(context, window); break;
    case eRowGRGR: Glue::template kLine<output, kind, eRowGRGR>(context, window); break;
    case eRowRGRG: Glue::template kLine<output, kind, eRowRGRG>(context, window); break;
    default: break;
    }
    return 0;
}

// Two flag bits choose no code: the matrix is never applied, and each block tests gainsActive itself.
template <class Glue>
constexpr tRowDispatch kSimdDispatch = byFlagWord([]<uint32_t flagWord> {
    return &rowDispatch<Glue, kOutputOf<flagWord>, static_cast<Kind>(flagWord & eGreenEqualise)>;
});

} // namespace
} // namespace tesmar
