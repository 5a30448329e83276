/*
 * Holds the table of known video subtypes and converts between media types and plain subtype, size
 * and frame time. Reading goes through one check that the format block is long enough for its
 * format type, and only then is the block cast. Building works the other way: the subtype gives
 * compression and bit depth, these give the image size, and the size and frame time give the bit
 * rate. The table is filled during static initialisation, so initialisers in other files must not
 * rely on it.
 */
#include "filter/mediatypes.h"

#include "kernels/frame_limits.h"
#include "lib/libhelper/diagnostics.h"

#include <dvdmedia.h>

namespace tesmar {
namespace {

constexpr int64_t kTimeUnitsPerSecond = 10'000'000;

// The first field of a FOURCC subtype is the code itself, so the column is derived and cannot
// disagree with the subtype. RGB rows keep 0, which pixelCodingOf() passes on as BI_RGB.
tFormatTable initFormatFourccs(tFormatTable table)
{
    for (tFormatEntry& entry : table)
        if (entry.info.isFourcc)
            entry.fourcc = entry.subtype.Data1;
    return table;
}

struct tSynonym {
    GUID subtype, canonical;
};

// canonicalSubtype() consults this list and not the canonical column of kFormatTable, so a new
// synonym must be entered here to take effect. No canonical subtype appears on the left, so a
// single lookup is enough.
constexpr tSynonym kSynonyms[] = {
    {fourccSubtype("Y8  "), fourccSubtype("Y800")}, {fourccSubtype("GREY"), fourccSubtype("Y800")},
    {fourccSubtype("Y422"), fourccSubtype("UYVY")}, {fourccSubtype("UYNV"), fourccSubtype("UYVY")},
    {fourccSubtype("V422"), fourccSubtype("YUY2")}, {fourccSubtype("YUNV"), fourccSubtype("YUY2")},
    {fourccSubtype("Y411"), fourccSubtype("IYU1")}, {fourccSubtype("Y444"), fourccSubtype("IYU2")},
    {fourccSubtype("IYUV"), fourccSubtype("I420")},
};

// The format type is held by reference because a constexpr table can bind to a GUID object whose
// value may be defined in another translation unit.
struct tBlockLayout {
    const GUID& formatType;
    size_t leastSize; // the MPEG blocks end in a sequence header, which may be empty
    size_t headerOffset;
};

// The bitmap header sits at a different place in each kind of block, for example 48 bytes into a
// VIDEOINFOHEADER but 72 bytes into a VIDEOINFOHEADER2.
constexpr tBlockLayout kBlockLayouts[] = {
    {FORMAT_VideoInfo, sizeof(VIDEOINFOHEADER), offsetof(VIDEOINFOHEADER, bmiHeader)},
    {FORMAT_VideoInfo2, sizeof(VIDEOINFOHEADER2), offsetof(VIDEOINFOHEADER2, bmiHeader)},
    {FORMAT_MPEGVideo, offsetof(MPEG1VIDEOINFO, bSequenceHeader), offsetof(MPEG1VIDEOINFO, hdr.bmiHeader)},
    {FORMAT_MPEG2Video, offsetof(MPEG2VIDEOINFO, dwSequenceHeader), offsetof(MPEG2VIDEOINFO, hdr.bmiHeader)},
};

// The bit rate and the frame time lie at the same places in both kinds of block.
VIDEOINFOHEADER* videoInfoOf(const AM_MEDIA_TYPE& type)
{
    static_assert(offsetof(VIDEOINFOHEADER, dwBitRate) == offsetof(VIDEOINFOHEADER2, dwBitRate));
    static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == offsetof(VIDEOINFOHEADER2, AvgTimePerFrame));
    // namesVideoInfo() keeps the MPEG blocks out, and getBitmapInfoHeader() ensures that the block
    // is there and long enough for the cast. The type is const but its block is not, which lets
    // setAvgTimePerFrame() write through the result.
    return namesVideoInfo(type) && getBitmapInfoHeader(type)
               ? reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)
               : nullptr;
}

// These become biCompression and biBitCount of a built type, and the bit count also decides its
// image size.
struct tPixelCoding {
    DWORD compression;
    int32_t bitCount;
};

bool hasBitMasks(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555;
}

std::optional<tPixelCoding> pixelCodingOf(const GUID& subtype)
{
    static_assert(BI_RGB == 0, "the table's RGB rows have no FOURCC");
    if (const tFormatEntry* const entry = findFormat(subtype))
        return tPixelCoding{hasBitMasks(subtype) ? DWORD{BI_BITFIELDS} : entry->fourcc,
                            entry->info.bitsPerPixel};
    // A FOURCC that the table lacks counts as 24 bits per pixel, except YV12 with its 12: 640 x
    // 480 then takes 460800 bytes.
    if (isFourccSubtype(subtype))
        return tPixelCoding{subtype.Data1, subtype == fourccSubtype("YV12") ? 12 : 24};
    return std::nullopt;
}

// The bit masks of the 16-bit formats, or the grey palette of RGB8.
void fillColourTable(VIDEOINFO& info, const GUID& subtype)
{
    if (hasBitMasks(subtype)) {
        const bool sixGreenBits = subtype == MEDIASUBTYPE_RGB565;
        // Red lies above green, in bits 11 to 15 for 5-6-5 and in bits 10 to 14 for 5-5-5, where
        // the top bit stays unused.
        info.dwBitMasks[iRED] = sixGreenBits ? 0xF800 : 0x7C00;
        info.dwBitMasks[iGREEN] = sixGreenBits ? 0x07E0 : 0x03E0;
        info.dwBitMasks[iBLUE] = 0x001F;
        // The masks and the palette share the same storage in VIDEOINFO, so going on would
        // overwrite the masks.
        return;
    }
    info.bmiHeader.biClrUsed = iPALETTE_COLORS;
    BYTE level = 0;
    // The palette has 256 entries, so level runs from 0 to 255 and wraps to 0 only after the last
    // one.
    for (RGBQUAD& colour : info.bmiColors) {
        colour = {level, level, level, 0};
        ++level;
    }
}

} // namespace

// The 0 in the second column is filled in by initFormatFourccs() wherever the last number of the
// inner braces is 1. The row count must match tFormatTable: with too few rows, the rest would be
// zeroed entries with a null name, and findFormat() would find one for GUID_NULL.
const tFormatTable kFormatTable = initFormatFourccs({{
    {MEDIASUBTYPE_RGB32, 0, L"RGB32", {eFormatRGB, 32, 1, 0}, {}},
    {MEDIASUBTYPE_RGB24, 0, L"RGB24", {eFormatRGB, 24, 1, 0}, {}},
    {MEDIASUBTYPE_RGB565, 0, L"RGB565", {eFormatRGB, 16, 1, 0}, {}},
    {MEDIASUBTYPE_RGB555, 0, L"RGB555", {eFormatRGB, 16, 1, 0}, {}},
    {MEDIASUBTYPE_RGB8, 0, L"RGB8", {eFormatRGB, 8, 1, 0}, {}},
    {fourccSubtype("Y800"), 0, L"Y800", {eFormatPacked, 8, 1, 1}, {}},
    {fourccSubtype("Y8  "), 0, L"Y8", {eFormatPacked, 8, 1, 1}, fourccSubtype("Y800")},
    {fourccSubtype("GREY"), 0, L"GREY", {eFormatPacked, 8, 1, 1}, fourccSubtype("Y800")},
    {fourccSubtype("YGB0"), 0, L"YGB0", {eFormatPacked, 16, 1, 1}, {}},
    {fourccSubtype("YGB1"), 0, L"YGB1", {eFormatPacked, 16, 1, 1}, {}},
    {fourccSubtype("Y16 "), 0, L"Y16", {eFormatPacked, 16, 1, 1}, {}},
    {fourccSubtype("YUY2"), 0, L"YUY2", {eFormatPacked, 16, 2, 1}, {}},
    {fourccSubtype("V422"), 0, L"V422", {eFormatPacked, 16, 2, 1}, fourccSubtype("YUY2")},
    {fourccSubtype("YUNV"), 0, L"YUNV", {eFormatPacked, 16, 2, 1}, fourccSubtype("YUY2")},
    {fourccSubtype("YUYV"), 0, L"YUYV", {eFormatPacked, 16, 2, 1}, fourccSubtype("YUY2")},
    {fourccSubtype("UYVY"), 0, L"UYVY", {eFormatPacked, 16, 2, 1}, {}},
    {fourccSubtype("UYNV"), 0, L"UYNV", {eFormatPacked, 16, 2, 1}, fourccSubtype("UYVY")},
    {fourccSubtype("Y422"), 0, L"Y422", {eFormatPacked, 16, 2, 1}, fourccSubtype("UYVY")},
    {fourccSubtype("IYU1"), 0, L"IYU1", {eFormatPacked, 12, 4, 1}, {}},
    {fourccSubtype("IYU2"), 0, L"IYU2", {eFormatPacked, 24, 1, 1}, {}},
    {fourccSubtype("I420"), 0, L"I420", {eFormatPlanar, 12, 2, 1}, {}},
    {fourccSubtype("IYUV"), 0, L"IYUV", {eFormatPlanar, 12, 2, 1}, fourccSubtype("I420")},
    {fourccSubtype("YVU9"), 0, L"YVU9", {eFormatPlanar, 9, 4, 1}, {}},
    {fourccSubtype("Y41P"), 0, L"Y41P", {eFormatPacked, 12, 8, 1}, {}},
    {fourccSubtype("YV16"), 0, L"YV16", {eFormatPlanar, 16, 1, 1}, {}},
    {fourccSubtype("BY8 "), 0, L"BY8", {eFormatPacked, 8, 1, 1}, fourccSubtype("BY8 ")},
    {fourccSubtype("B1BG"), 0, L"B1BG", {eFormatPacked, 8, 1, 1}, fourccSubtype("B1BG")},
    {fourccSubtype("B1GB"), 0, L"B1GB", {eFormatPacked, 8, 1, 1}, fourccSubtype("B1GB")},
    {fourccSubtype("B1RG"), 0, L"B1RG", {eFormatPacked, 8, 1, 1}, fourccSubtype("B1RG")},
    {fourccSubtype("B1GR"), 0, L"B1GR", {eFormatPacked, 8, 1, 1}, fourccSubtype("B1GR")},
    {fourccSubtype("CMY8"), 0, L"CMY8", {eFormatPacked, 8, 1, 1}, fourccSubtype("CMY8")},
}});

bool isFourccSubtype(const GUID& subtype)
{
    // Rebuilds the GUID from its first field and compares the whole, so only the fixed tail is
    // tested. Any value of Data1 passes.
    return subtype == fourccSubtype(subtype.Data1);
}

GUID canonicalSubtype(const GUID& subtype)
{
    for (const tSynonym& synonym : kSynonyms)
        if (synonym.subtype == subtype)
            return synonym.canonical;
    return subtype;
}

const tFormatEntry* findFormat(const GUID& subtype)
{
    // The result points into the static table, so callers need not free it.
    for (const tFormatEntry& entry : kFormatTable)
        if (entry.subtype == subtype)
            return &entry;
    return nullptr;
}

const BITMAPINFOHEADER* getBitmapInfoHeader(const AM_MEDIA_TYPE& type)
{
    // Only the length of the block is checked, not what the header says. MPEG blocks pass here
    // too, though videoInfoOf() refuses them.
    for (const tBlockLayout& layout : kBlockLayouts)
        if (type.formattype == layout.formatType && type.pbFormat && type.cbFormat >= layout.leastSize)
            return reinterpret_cast<const BITMAPINFOHEADER*>(type.pbFormat + layout.headerOffset);
    return nullptr;
}

bool namesVideoInfo(const AM_MEDIA_TYPE& type)
{
    return type.formattype == FORMAT_VideoInfo || type.formattype == FORMAT_VideoInfo2;
}

HRESULT getVideoFormatInfo(const AM_MEDIA_TYPE& type, GUID& subtype, int32_t& width, int32_t& height,
                           int64_t& frameTime)
{
    const VIDEOINFOHEADER* const info = videoInfoOf(type);
    // A missing block is tolerated only with GUID_NULL as the format type. A VideoInfo type whose
    // block is absent or too short fails, and so do the MPEG types.
    if (type.majortype != MEDIATYPE_Video || (!info && type.formattype != GUID_NULL))
        return E_FAIL;

    subtype = canonicalSubtype(type.subtype);
    if (!info) {
        // frameTime is not written on this path, so the caller's own value stands.
        width = height = 0;
        return S_FALSE;
    }
    // This cannot be null, because videoInfoOf() has already made the same check.
    const BITMAPINFOHEADER* const header = getBitmapInfoHeader(type);
    width = header->biWidth;
    height = header->biHeight;
    frameTime = info->AvgTimePerFrame;
    return S_OK;
}

std::optional<int32_t> imageSize(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // No format has less than a byte per pixel, so the first test only keeps the second from overflowing.
    const int64_t pixels = width * lineCountOf(height);
    // At 24 bits, 640 x 480 gives 921600 bytes. 32768 x 32768 passes the pixel test with
    // 1073741824 but needs 3221225472 bytes, so it has no size.
    if (width < 0 || pixels > INT32_MAX || pixels * bitsPerPixel / 8 > INT32_MAX)
        return std::nullopt;
    // The division drops a partial byte: 3 x 3 pixels at 9 bits are 81 bits and give 10 bytes.
    return static_cast<int32_t>(pixels * bitsPerPixel / 8);
}

HRESULT createVideoMediaType(CMediaType& dest, const GUID& subtype, int32_t width, int32_t height,
                             int64_t frameTime)
{
    // Only the width is refused when negative, since a negative height marks a top-down image.
    if (width < 0)
        return E_INVALIDARG;

    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.bFixedSizeSamples = TRUE;
    // The subtype is not looked up on this path, so even an unknown one succeeds when there is no
    // size.
    if (width == 0 || height == 0) {
        dest = std::move(type);
        return S_OK;
    }

    const std::optional<tPixelCoding> coding = pixelCodingOf(subtype);
    if (!coding) {
        reportFailedCheck("false", "mediatypes", 259);
        return E_FAIL;
    }
    const std::optional<int32_t> size = imageSize(width, height, coding->bitCount);
    if (!size)
        return E_INVALIDARG;

    const bool hasColourTable = hasBitMasks(subtype) || subtype == MEDIASUBTYPE_RGB8;
    // The extra room fits the largest member of the union that ends VIDEOINFO, so it holds either
    // the bit masks or the palette.
    BYTE* const block =
        type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER) + (hasColourTable ? sizeof(TRUECOLORINFO) : 0));
    if (!block)
        return E_OUTOFMEMORY;
    // The format type and the sample size must be set before setAvgTimePerFrame() is called below:
    // it finds the block by the one and computes the bit rate from the other.
    type.formattype = FORMAT_VideoInfo;
    type.lSampleSize = static_cast<ULONG>(*size);

    BITMAPINFOHEADER& header = reinterpret_cast<VIDEOINFOHEADER*>(block)->bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = width;
    // The height keeps its sign, so the line order survives although the image size ignores it.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(coding->bitCount);
    header.biCompression = coding->compression;
    header.biSizeImage = type.lSampleSize;
    if (hasColourTable)
        fillColourTable(*reinterpret_cast<VIDEOINFO*>(block), subtype);
    setAvgTimePerFrame(type, frameTime);

    dest = std::move(type);
    return S_OK;
}

void setAvgTimePerFrame(AM_MEDIA_TYPE& type, int64_t frameTime)
{
    VIDEOINFOHEADER* const info = videoInfoOf(type);
    // A VideoInfo type without a usable block also ends here, and the type stays as it was.
    if (!info) {
        reportFailedCheck("false", "mediatypes", 321);
        return;
    }
    info->AvgTimePerFrame = frameTime;
    const int64_t bitsPerFrame = int64_t{type.lSampleSize} * 8;
    // A frame of 921600 bytes every 400000 units has 7372800 bits and gives 184320000 bits per
    // second. The product fits 64 bits even for the largest sample size, and a frame time of 0
    // means unknown and must not reach the division.
    info->dwBitRate = frameTime == 0 ? 0 : static_cast<DWORD>(bitsPerFrame * kTimeUnitsPerSecond / frameTime);
}

} // namespace tesmar
