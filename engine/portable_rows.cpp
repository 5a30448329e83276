/*
 * Builds a table of row functions with one entry per flag word, so output format, gains, green
 * equalisation and matrix are settled at compile time and only the row type is looked up for each
 * line.
 */
#include "engine/portable_rows.h"

#include "engine/colour_matrix.h"
#include "engine/portable_kernel.h"
#include "kernels/variant_table.h"

namespace tesmar {
namespace {

template <Output output, Kind kind>
constexpr auto kKernels = byRowType([]<tRowType rowType> {
    return &portableRowKernel<output, kind, rowType>;
});

template <uint32_t flagWord>
int32_t portableRowFunction(const tRowKernelContext* context, tRowWindow* window, uint32_t rowType)
{
    constexpr Output output = kOutputOf<flagWord>;
    // The matrix bit is masked out, so flag words that differ only in it share the same kernels.
    constexpr auto kind = static_cast<Kind>(flagWord & (eUseGains | eGreenEqualise));
    if (rowType >= kRowTypeCount)
        return 0;

    kKernels<output, kind>[rowType](window, context);
    if constexpr ((flagWord & eUseMatrix) != 0)
        (output == Output::eBGR24 ? applyColourMatrixRGB24 : applyColourMatrixRGB32)(context, window);
    return 0;
}

} // namespace

constinit const tRowDispatch portableRowDispatch =
    byFlagWord([]<uint32_t flagWord> { return &portableRowFunction<flagWord>; });

} // namespace tesmar
