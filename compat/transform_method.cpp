/*
 * Converts a whole frame by a routine looked up in a constant table, one table per output. Both
 * public entries pass their table to one dispatcher, which checks the mode, then the frame size,
 * and picks the routine by the mode and the height's sign. The dispatcher runs wholly inside the
 * guard, so an access violation while reading the options is covered as well as one in the pixel
 * work.
 */
#include "compat/transform_method.h"

#include "compat/fault_guard.h"
#include "compat/methods.h"
#include "kernels/frame_limits.h"
#include "lib/libhelper/diagnostics.h"

namespace tesmar {
namespace {

struct tRoutinePair {
    CompatRoutineFn topDown, bottomUp;
};

struct tRoutineTable {
    Output output;
    // Indexed by tMode, so the rows in routineTable must keep the order of that enumeration.
    tRoutinePair byMode[3];
};

template <Output output>
constexpr tRoutineTable routineTable()
{

    return {output,
            {
                {compatNearestNeighbor<output, eTopDown>, compatNearestNeighbor<output, eBottomUp>},
                {compatBilinear<output, eTopDown>, compatBilinear<output, eBottomUp>},
                {compatEdgeSensing<output, eTopDown>, compatEdgeSensing<output, eBottomUp>},
            }};
}

constexpr tRoutineTable kCompatRGB32Table = routineTable<Output::eBGRX32>();
constexpr tRoutineTable kCompatRGB24Table = routineTable<Output::eBGR24>();

void runCompatAlgorithm(const tRoutineTable& table, const uint8_t* source, uint8_t* destination,
                        int32_t width, int32_t height, const tTesmarOptions* options)
{
    // The cast turns a negative mode into a large number, -1 into 4294967295, so one comparison
    // rejects both ends.
    const auto mode = static_cast<uint32_t>(options->mode);
    if (mode > tTesmarOptions::eEdgeSensing) {
        reportFailedCheck("mode <= tTesmarOptions::eEdgeSensing", "transform_method", 572);
        return;
    }
    if (!isWithinFrameLimits(width, lineCountOf(height), table.output))
        return;

    const tRoutinePair& routines = table.byMode[mode];
    (height < 0 ? routines.topDown : routines.bottomUp)(source, destination, width, height, options);
}

} // namespace

void guardedCompatRGB32(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        const tTesmarOptions* options)
{
    runGuarded([&] { runCompatAlgorithm(kCompatRGB32Table, source, destination, width, height, options); });
}

void guardedCompatRGB24(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        const tTesmarOptions* options)
{
    runGuarded([&] { runCompatAlgorithm(kCompatRGB24Table, source, destination, width, height, options); });
}

} // namespace tesmar
