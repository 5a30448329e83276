#include "filter/mediatypes.h"

#include "tests/support/captured_diagnostics.h"
#include "tests/support/graph_rig.h"

namespace tesmar::test {
namespace {

const VIDEOINFO& infoOf(const CMediaType& type)
{
    return *reinterpret_cast<const VIDEOINFO*>(type.pbFormat);
}

TEST(MediaTypes, DescribeEachKindOfSubtype)
{
    const struct {
        GUID subtype;
        int32_t width, height;
        DWORD compression;
        WORD bits;
        ULONG size, blockSize;
    } cases[] = {
        {MEDIASUBTYPE_RGB32, 640, -480, BI_RGB, 32, 1228800, 88},
        {MEDIASUBTYPE_RGB24, 641, 3, BI_RGB, 24, 5769, 88},
        {MEDIASUBTYPE_RGB24, 20000, 20000, BI_RGB, 24, 1'200'000'000, 88},
        {MEDIASUBTYPE_RGB565, 4, 2, BI_BITFIELDS, 16, 16, 1124},
        {MEDIASUBTYPE_RGB8, 4, 2, BI_RGB, 8, 8, 1124},
        {MEDIASUBTYPE_YUY2, 4, 2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, 16, 88},
        {MEDIASUBTYPE_YVU9, 5, 3, MAKEFOURCC('Y', 'V', 'U', '9'), 9, 16, 88},
        {MEDIASUBTYPE_YV12, 4, 2, MAKEFOURCC('Y', 'V', '1', '2'), 12, 12, 88},
        {MEDIASUBTYPE_Y411, 4, 2, MAKEFOURCC('Y', '4', '1', '1'), 24, 24, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        CMediaType type;
        ASSERT_EQ(createVideoMediaType(type, c.subtype, c.width, c.height, 0), S_OK);
        ASSERT_EQ(type.cbFormat, c.blockSize);
        const BITMAPINFOHEADER& header = infoOf(type).bmiHeader;
        EXPECT_EQ(std::tuple(header.biCompression, header.biBitCount, header.biSizeImage, type.lSampleSize),
                  std::tuple(c.compression, c.bits, c.size, c.size));
        EXPECT_EQ(infoOf(type).dwBitRate, 0U);
    }
}

TEST(MediaTypes, CarryMasksPaletteAndBitRate)
{
    CMediaType type;
    const auto masks = [&] { return std::vector(infoOf(type).dwBitMasks, infoOf(type).dwBitMasks + 3); };
    must(createVideoMediaType(type, MEDIASUBTYPE_RGB565, 4, 2, 0));
    EXPECT_EQ(masks(), (std::vector<DWORD>{0xF800, 0x07E0, 0x001F}));
    must(createVideoMediaType(type, MEDIASUBTYPE_RGB555, 4, 2, 0));
    EXPECT_EQ(masks(), (std::vector<DWORD>{0x7C00, 0x03E0, 0x001F}));

    must(createVideoMediaType(type, MEDIASUBTYPE_RGB8, 4, 2, 0));
    EXPECT_EQ(infoOf(type).bmiHeader.biClrUsed, 256U);
    EXPECT_EQ(masks(), (std::vector<DWORD>{0, 0x010101, 0x020202}));
    EXPECT_EQ(infoOf(type).bmiColors[255].rgbRed, 255);

    must(createVideoMediaType(type, MEDIASUBTYPE_RGB32, 640, -480, 333333));
    EXPECT_EQ(infoOf(type).dwBitRate, 294912294U);
}

TEST(MediaTypes, AreLeftAloneWhenTheyCannotBeBuilt)
{
    const std::pair<int32_t, int32_t> impossibleSizes[] = {
        {-2, 4}, {32768, 16384}, {65536, 65536}, {1, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    CMediaType type;
    type.lSampleSize = 77;
    for (const auto& [width, height] : impossibleSizes)
        EXPECT_EQ(createVideoMediaType(type, MEDIASUBTYPE_RGB32, width, height, 0), E_INVALIDARG) << width;
    EXPECT_EQ(diagnosticsOf([&] {
                  EXPECT_EQ(createVideoMediaType(type, MEDIASUBTYPE_ARGB32, 4, 2, 0), E_FAIL);
                  setAvgTimePerFrame(type, 1);
              }),
              "TesmarTransform: check failed: false, file mediatypes, line 259\n"
              "TesmarTransform: check failed: false, file mediatypes, line 321\n");
    EXPECT_EQ(type.lSampleSize, 77U);
}

TEST(MediaTypes, AreReadOnlyWhereTheBlockIsWhole)
{
    constexpr int kUnwritten = -7;
    const auto grey = [] { return videoType(subtypeOf("GREY"), 6, -4); };
    CMediaType formatless;
    must(createVideoMediaType(formatless, subtypeOf("GREY"), 0, 4, 1));
    const struct {
        CMediaType type;
        HRESULT result;
        int32_t width = kUnwritten, height = kUnwritten;
        int64_t frameTime = kUnwritten;
    } cases[] = {
        {withBlock(grey(), FORMAT_VideoInfo2, 112, 72), S_OK, 6, -4, 333333},
        {std::move(formatless), S_FALSE, 0, 0},
        {withBlock(grey(), FORMAT_VideoInfo, 0), E_FAIL},
        {withBlock(grey(), FORMAT_VideoInfo2, 111), E_FAIL},
        {withBlock(grey(), FORMAT_MPEGVideo, 104), E_FAIL},
        {CMediaType(), E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        GUID subtype{};
        int32_t width = kUnwritten, height = kUnwritten;
        int64_t frameTime = kUnwritten;
        EXPECT_EQ(getVideoFormatInfo(c.type, subtype, width, height, frameTime), c.result);
        EXPECT_EQ(std::tuple(width, height, frameTime), std::tuple(c.width, c.height, c.frameTime));
        EXPECT_EQ(subtype, FAILED(c.result) ? GUID_NULL : subtypeOf("Y800"));
    }
}

} // namespace
} // namespace tesmar::test
