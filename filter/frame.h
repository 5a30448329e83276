// One frame on its way from an input sample to an output sample.
#pragma once

#include "engine/settings.h"

#include <dshow.h>

namespace tesmar {

inline bool isOutputSubtype(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_RGB32 || subtype == MEDIASUBTYPE_RGB24;
}

struct tFrame {
    const uint8_t* source; // null when the sample has no buffer
    int32_t sourceLength;  // of its valid data
    uint8_t* dest;
    int32_t destLength;
    int32_t destSize;

    GUID outputSubtype{};
    int32_t width = 0;
    int32_t height = 0; // negative: top-down

    Output output() const { return outputSubtype == MEDIASUBTYPE_RGB24 ? Output::eBGR24 : Output::eBGRX32; }
};

// The buffers of the two samples, as yet without a geometry.
tFrame frameBetween(IMediaSample& input, IMediaSample& output);

// S_OK for a frame within the frame limits and both its buffers; otherwise a diagnostic says why. S_FALSE
// when only its source is short, which the next frame's need not be, and E_UNEXPECTED for what will last.
HRESULT checkFrameFits(const tFrame& frame);

// For a frame that fits.
tFrameDesc describeFrame(const tFrame& frame);

// The bytes of the output that a frame that fits fills, which the buffer may exceed. A subtype that the
// filter does not lay out goes on unconverted, and then the whole buffer counts.
int32_t outputDataLength(const tFrame& frame);

// The times that the input has, and its three flags. False when it cannot tell one of the flags.
bool copySampleProperties(IMediaSample& input, IMediaSample& output);

} // namespace tesmar
