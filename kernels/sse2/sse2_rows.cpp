/*
 * Binds the shared head, main and tail line walks to the SSE2 block, once per store, kind and row
 * type. Glue templates join the three parts into one line function, and the dispatch table offers
 * these functions by flag word.
 */
#include "kernels/sse2/sse2_rows.h"

#include "kernels/line_walk.h"
#include "kernels/sse2/sse2_block.h"

namespace tesmar {
namespace {

template <Kind kind, tRowType type>
constexpr auto sse2RowHeadRGB24 = rowHead<tSse2, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowMainRGB24 = rowMain<tSse2, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowTailRGB24 = rowTail<tSse2, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowGlueRGB24 =
    rowGlueRGB24<sse2RowHeadRGB24<kind, type>, sse2RowMainRGB24<kind, type>, sse2RowTailRGB24<kind, type>>;

template <Kind kind, tRowType type>
constexpr auto sse2RowHeadRGB32 = rowHead<tSse2, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowMainRGB32 = rowMain<tSse2, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowMainRGB32Streaming = rowMainStreaming<tSse2, kind, type>;
template <Kind kind, tRowType type>
constexpr auto sse2RowTailRGB32 = rowTail<tSse2, tStoreRGB32, kind, type>;
// Streaming needs a pixel on a 16-byte boundary, which may lie at an odd column: pixel 3 if the
// line begins 4 bytes past one. From there the line shows the neighbour type, hence two streaming
// mains.
template <Kind kind, tRowType type>
constexpr auto sse2RowGlueRGB32 =
    rowGlueRGB32<sse2RowHeadRGB32<kind, type>, sse2RowMainRGB32<kind, type>,
                 sse2RowMainRGB32Streaming<kind, type>,
                 sse2RowMainRGB32Streaming<kind, kRowTypeNeighbour[type]>, sse2RowTailRGB32<kind, type>>;

struct tGlue {
    template <Output output, Kind kind, tRowType type>
    static constexpr auto kLine =
        output == Output::eBGR24 ? sse2RowGlueRGB24<kind, type> : sse2RowGlueRGB32<kind, type>;
};

} // namespace

// The header's extern declaration gives this const table external linkage; constinit guarantees
// that it is filled before any dynamic initialiser runs.
constinit const tRowDispatch sse2RowDispatch = kSimdDispatch<tGlue>;

} // namespace tesmar
