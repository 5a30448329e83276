/*
 * Instantiates the shared head, main and tail loops with the tSsse3 block and joins them into line
 * functions for 24-bit and 32-bit output. tGlue hands these to kSimdDispatch, whose table
 * ssse3SelectRowKernel indexes, while two further tables offer the bare block per row type.
 */
#include "kernels/ssse3/ssse3_rows.h"

#include "kernels/line_walk.h"
#include "kernels/ssse3/ssse3_block.h"

namespace tesmar {
namespace {

template <Kind kind, tRowType type>
constexpr auto ssse3RowHeadRGB24 = rowHead<tSsse3, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowMainRGB24 = rowMain<tSsse3, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowTailRGB24 = rowTail<tSsse3, tStoreRGB24, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowGlueRGB24 =
    rowGlueRGB24<ssse3RowHeadRGB24<kind, type>, ssse3RowMainRGB24<kind, type>, ssse3RowTailRGB24<kind, type>>;

template <Kind kind, tRowType type>
constexpr auto ssse3RowHeadRGB32 = rowHead<tSsse3, tStoreRGB32, kind, type>;
// A step of tSsse3 writes 24 pixels from two blocks, the first of which is loaded at pixel - 1, so
// the main loop cannot begin at pixel 0.
template <Kind kind, tRowType type>
constexpr auto ssse3RowMainRGB32 = rowMain<tSsse3, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowMainRGB32Streaming = rowMainStreaming<tSsse3, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowTailRGB32 = rowTail<tSsse3, tStoreRGB32, kind, type>;
template <Kind kind, tRowType type>
constexpr auto ssse3RowGlueRGB32 =
    rowGlueRGB32<ssse3RowHeadRGB32<kind, type>, ssse3RowMainRGB32<kind, type>,
                 ssse3RowMainRGB32Streaming<kind, type>,
                 ssse3RowMainRGB32Streaming<kind, kRowTypeNeighbour[type]>, ssse3RowTailRGB32<kind, type>>;

struct tGlue {
    // Both operands are instantiated whatever the output, so the two glues must have types that
    // the conditional can bring together.
    template <Output output, Kind kind, tRowType type>
    static constexpr auto kLine =
        output == Output::eBGR24 ? ssse3RowGlueRGB24<kind, type> : ssse3RowGlueRGB32<kind, type>;
};

} // namespace

constinit const tRowDispatch ssse3RowDispatch = kSimdDispatch<tGlue>;

constinit const tBlockOperation ssse3RowBlock = kStoreRowBlock<tSsse3, Kind::ePlain>;
constinit const tBlockOperation ssse3RowBlockGreenEq = kStoreRowBlock<tSsse3, Kind::eEqualising>;

} // namespace tesmar
