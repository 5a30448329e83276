/*
 * Builds the SSE4.1 row kernels by plugging tSse41 into the shared row templates. For each kind
 * and row type, head, main and tail are named per output and joined by a glue, and tGlue offers
 * the result to kSimdDispatch for the table that a flag word indexes. The second half wraps single
 * block steps as plain functions, which store their vectors in byte buffers, and sorts them into
 * tables indexed by row type. The tables are constants, so nothing has to be set up before a call.
 */
#include "kernels/sse41/sse41_rows.h"

#include "kernels/line_walk.h"
#include "kernels/sse41/sse41_block.h"

namespace tesmar {
namespace {

using sse41StoreRGB24 = tStoreRGB24;

template <Kind kind, tRowType type>
constexpr auto sse41RowHeadRGB24 = rowHead<tSse41, sse41StoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowMainRGB24 = rowMain<tSse41, sse41StoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowTailRGB24 = rowTail<tSse41, sse41StoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowGlueRGB24 =
    rowGlueRGB24<sse41RowHeadRGB24<kind, type>, sse41RowMainRGB24<kind, type>, sse41RowTailRGB24<kind, type>>;

template <Kind kind, tRowType type>
constexpr auto sse41RowHeadRGB32 = rowHead<tSse41, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowMainRGB32 = rowMain<tSse41, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowMainRGB32Streaming = rowMainStreaming<tSse41, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse41RowTailRGB32 = rowTail<tSse41, tStoreRGB32, kind, type>;
// The streaming loop comes in two phases, its own and its neighbour's, because a start moved by
// one column changes the row type to that neighbour.
template <Kind kind, tRowType type>
constexpr auto sse41RowGlueRGB32 =
    rowGlueRGB32<sse41RowHeadRGB32<kind, type>, sse41RowMainRGB32<kind, type>,
                 sse41RowMainRGB32Streaming<kind, type>,
                 sse41RowMainRGB32Streaming<kind, kRowTypeNeighbour[type]>, sse41RowTailRGB32<kind, type>>;

struct tGlue {
    template <Output output, Kind kind, tRowType type>
    static constexpr auto kLine =
        output == Output::eBGR24 ? sse41RowGlueRGB24<kind, type> : sse41RowGlueRGB32<kind, type>;
};

// The stores are aligned ones, so each buffer needs the alignment of a vector.
template <tRowType phase>
void storeRowLoad(int32_t column, const tRowKernelContext* context, const tRowWindow* window, uint8_t* prev,
                  uint8_t* cur, uint8_t* next)
{
    const tLines lines = loadGainedLines<phase>(*context, *window, static_cast<uint32_t>(column));
    storeAligned(prev, lines.prev);
    storeAligned(cur, lines.cur);
    storeAligned(next, lines.next);
}

// With position 9 the columns read are 8 to 39: merged holds pixels 9 to 24, and rest starts at
// pixel 25 and is exact up to 35.
template <Kind kind, tRowType phase>
void storeRowBlockPair(const tRowKernelContext* context, const tRowWindow* window, int32_t position,
                       uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* restRed, uint8_t* restGreen,
                       uint8_t* restBlue)
{
    const tPlanePair pair =
        tSse41::rowBlockPair<kind, phase>(*context, *window, static_cast<uint32_t>(position));
    storePlanes(pair.merged, red, green, blue);
    storePlanes(pair.rest, restRed, restGreen, restBlue);
}

template <Kind kind>
constexpr tBlockPairOperation kStoreRowBlockPair = byRowType([]<tRowType phase> {
    return &storeRowBlockPair<kind, phase>;
});

} // namespace

// constinit refuses to compile a table that would need code at load time, so other static
// initialisers may already use it.
constinit const tRowDispatch sse41RowDispatch = kSimdDispatch<tGlue>;

constinit const tBlockOperation sse41RowLoad = byRowType([]<tRowType phase> { return &storeRowLoad<phase>; });
constinit const tBlockOperation sse41RowBlock = kStoreRowBlock<tSse41, Kind::ePlain>;
constinit const tBlockOperation sse41RowBlockGreenEq = kStoreRowBlock<tSse41, Kind::eEqualising>;
constinit const tBlockPairOperation sse41RowBlockPair = kStoreRowBlockPair<Kind::ePlain>;
constinit const tBlockPairOperation sse41RowBlockPairGreenEq = kStoreRowBlockPair<Kind::eEqualising>;

} // namespace tesmar
