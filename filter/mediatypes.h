// Video subtypes, and the reading and building of video media types.
#pragma once

#include "engine/settings.h"
#include "lib/baseclasses/media_type.h"

#include <array>
#include <optional>

namespace tesmar {

constexpr GUID fourccSubtype(uint32_t fourcc)
{
    return {fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

constexpr GUID fourccSubtype(const char (&code)[5])
{
    return fourccSubtype(makeFourcc(code));
}

bool isFourccSubtype(const GUID& subtype);

// The preferred subtype among synonyms; any other subtype is its own.
GUID canonicalSubtype(const GUID& subtype);

enum tFormatKind : int32_t { eFormatRGB, eFormatPacked, eFormatPlanar };

struct tFormatInfo {
    tFormatKind kind;
    int32_t bitsPerPixel;
    int32_t pixelGroup; // pixels side by side that share one group of samples
    int32_t isFourcc;
};

struct tFormatEntry {
    GUID subtype;
    uint32_t fourcc; // 0 for the RGB formats
    const wchar_t* name;
    tFormatInfo info;
    std::optional<GUID> canonical;
};

using tFormatTable = std::array<tFormatEntry, 31>;
extern const tFormatTable kFormatTable;

// Null for a subtype that the table lacks.
const tFormatEntry* findFormat(const GUID& subtype);

// Null unless the type has a video format block that is as long as its format type promises.
const BITMAPINFOHEADER* getBitmapInfoHeader(const AM_MEDIA_TYPE& type);

// FORMAT_VideoInfo or FORMAT_VideoInfo2, with or without a block.
bool namesVideoInfo(const AM_MEDIA_TYPE& type);

// Reads a VideoInfo or VideoInfo2 type. A video type without a format gives S_FALSE, a size of 0 by 0 and
// no frame time. Anything else gives E_FAIL and writes nothing.
HRESULT getVideoFormatInfo(const AM_MEDIA_TYPE& type, GUID& subtype, int32_t& width, int32_t& height,
                           int64_t& frameTime);

// The bytes of a frame whose lines are not padded; none for a negative width or beyond an int32.
std::optional<int32_t> imageSize(int32_t width, int32_t height, int32_t bitsPerPixel);

// Builds a VideoInfo type, or a type without a format when the width or the height is 0. The frame time
// is in units of 100 ns. A failure leaves dest untouched: E_INVALIDARG where there is no imageSize(),
// E_FAIL for a subtype that is neither in the table nor a FOURCC.
HRESULT createVideoMediaType(CMediaType& dest, const GUID& subtype, int32_t width, int32_t height,
                             int64_t frameTime);

// Also sets the bit rate that follows from it. For VideoInfo and VideoInfo2 types.
void setAvgTimePerFrame(AM_MEDIA_TYPE& type, int64_t frameTime);

} // namespace tesmar
