/*
 * Describes one frame by its two sample buffers and its geometry, and checks that it fits before
 * anything is converted. frameBetween() fills in the buffers, the caller adds the subtype and the
 * size, and checkFrameFits() must return S_OK before describeFrame() is used. Timestamps and flags
 * travel separately, from sample to sample.
 */
#include "filter/frame.h"

#include "kernels/frame_limits.h"
#include "lib/libhelper/diagnostics.h"

namespace tesmar {
namespace {

BYTE* bufferOf(IMediaSample& sample)
{
    BYTE* buffer = nullptr;
    return SUCCEEDED(sample.GetPointer(&buffer)) ? buffer : nullptr;
}

} // namespace

tFrame frameBetween(IMediaSample& input, IMediaSample& output)
{
    return {.source = bufferOf(input),
            .sourceLength = input.GetActualDataLength(),
            .dest = bufferOf(output),
            .destLength = output.GetActualDataLength(),
            .destSize = output.GetSize()};
}

HRESULT checkFrameFits(const tFrame& frame)
{
    const int64_t lines = lineCountOf(frame.height);
    // The limits come first, so the byte counts below are computed only for a size within them.
    if (!isWithinFrameLimits(frame.width, lines, frame.output())) {
        reportDiagnostic("frame refused: %d x %d is outside the frame limits", frame.width, frame.height);
        return E_UNEXPECTED;
    }
    if (frame.destSize < static_cast<int64_t>(outputFrameBytes(frame.width, lines, frame.output()))) {
        reportDiagnostic("frame refused: the destination holds only %d bytes for %d x %d", frame.destSize,
                         frame.width, frame.height);
        return E_UNEXPECTED;
    }
    // The source has one byte per pixel, so 640 x 480 needs 307200 bytes. A longer source is
    // accepted.
    if (frame.sourceLength < frame.width * lines) {
        reportDiagnostic("frame refused: the source holds only %d bytes for %d x %d", frame.sourceLength,
                         frame.width, frame.height);
        // S_FALSE passes SUCCEEDED(), so a caller has to compare with S_OK to notice a short
        // source.
        return S_FALSE;
    }
    return S_OK;
}

tFrameDesc describeFrame(const tFrame& frame)
{
    // The stride is the bare width in bytes, with no padding at the end of a line.
    return {.destBuffer = frame.dest,
            .destLength = frame.destLength,
            .fourcc = frame.output() == Output::eBGR24 ? kFourccRGB24 : kFourccRGB32,
            .width = frame.width,
            .height = static_cast<int32_t>(lineCountOf(frame.height)),
            .destStride = frame.width * static_cast<int32_t>(bytesPerPixel(frame.output()))};
}

int32_t outputDataLength(const tFrame& frame)
{
    // This test must come first, because output() reports eBGRX32 for every subtype other than
    // RGB24, even one that is not laid out here.
    if (!isOutputSubtype(frame.outputSubtype))
        return frame.destSize;
    return static_cast<int32_t>(outputFrameBytes(frame.width, lineCountOf(frame.height), frame.output()));
}

bool copySampleProperties(IMediaSample& input, IMediaSample& output)
{
    LONGLONG start = 0;
    LONGLONG end = 0;
    // Only S_OK means that both times are set. VFW_S_NO_STOP_TIME is a success code too, but comes
    // without a real stop time.
    if (input.GetTime(&start, &end) == S_OK)
        output.SetTime(&start, &end);
    if (input.GetMediaTime(&start, &end) == S_OK)
        output.SetMediaTime(&start, &end);

    // The getters answer S_OK for yes and S_FALSE for no. Any other result is a failure, and that
    // flag of the output is then left alone.
    const auto copyFlag = [&](auto isSet, auto set) {
        const HRESULT state = (input.*isSet)();
        if (state != S_OK && state != S_FALSE)
            return false;
        (output.*set)(state == S_OK);
        return true;
    };
    // The chain stops at the first flag that cannot be read, so the times and any earlier flags
    // may already be copied when the result is false.
    return copyFlag(&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint) &&
           copyFlag(&IMediaSample::IsPreroll, &IMediaSample::SetPreroll) &&
           copyFlag(&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity);
}

} // namespace tesmar
