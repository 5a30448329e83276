// Which types the filter takes and offers, and which buffers it needs. The settings play no part, and
// neither do the frame limits, which are checked frame by frame.
#include "filter/TesmarTransform.h"
#include "filter/frame.h"
#include "filter/mediatypes.h"
#include "filter/patterns.h"
#include "kernels/frame_limits.h"

#include <algorithm>

namespace tesmar {
namespace {

const GUID* const kOutputSubtypes[] = {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24};
constexpr LONG kVariableSampleSize = 100000;

bool isBayerVideo(const AM_MEDIA_TYPE& type)
{
    return type.majortype == MEDIATYPE_Video && getBitmapInfoHeader(type) && isBayerSubtype(type.subtype);
}

// The line order is the output's own choice.
bool isOutputFor(const BITMAPINFOHEADER& input, const AM_MEDIA_TYPE& output)
{
    if (!isOutputSubtype(output.subtype))
        return false;
    if (const BITMAPINFOHEADER* const header = getBitmapInfoHeader(output))
        return header->biWidth == input.biWidth &&
               lineCountOf(header->biHeight) == lineCountOf(input.biHeight);
    // A missing block leaves the size open; a block that is too short is malformed.
    return namesVideoInfo(output) && !hasFormatBlock(output);
}

// What the type asks for, but never less than a whole frame. A frame that has no size will be refused
// when it comes.
LONG outputBufferSize(const BITMAPINFOHEADER& input, const AM_MEDIA_TYPE& output)
{
    const int32_t bitsPerPixel = findFormat(output.subtype)->info.bitsPerPixel;
    return std::max<LONG>(output.bFixedSizeSamples ? static_cast<LONG>(output.lSampleSize)
                                                   : kVariableSampleSize,
                          imageSize(input.biWidth, input.biHeight, bitsPerPixel).value_or(0));
}

} // namespace

HRESULT CTesmarTransform::CheckInputType(const CMediaType* input)
{
    return isBayerVideo(*input) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTesmarTransform::CheckTransform(const CMediaType* input, const CMediaType* output)
{
    if (const HRESULT result = CheckInputType(input); FAILED(result))
        return result;
    return isOutputFor(*getBitmapInfoHeader(*input), *output) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTesmarTransform::GetMediaType(int position, CMediaType* type)
{
    CMediaType input;
    if (const HRESULT result = m_input.ConnectionMediaType(&input); FAILED(result))
        return result == VFW_E_NOT_CONNECTED ? E_UNEXPECTED : result;
    if (position < 0)
        return E_INVALIDARG;
    if (position >= std::ssize(kOutputSubtypes))
        return VFW_S_NO_MORE_ITEMS;

    GUID subtype{};
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameTime = 0;
    if (FAILED(getVideoFormatInfo(input, subtype, width, height, frameTime)))
        return E_UNEXPECTED;
    return createVideoMediaType(*type, *kOutputSubtypes[position], width, height, frameTime);
}

HRESULT CTesmarTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!m_input.IsConnected())
        return E_UNEXPECTED;

    request->cBuffers = 1;
    request->cbBuffer =
        outputBufferSize(*getBitmapInfoHeader(m_input.CurrentMediaType()), m_output.CurrentMediaType());
    ALLOCATOR_PROPERTIES granted{};
    if (const HRESULT result = allocator->SetProperties(request, &granted); FAILED(result))
        return result;
    return granted.cBuffers < request->cBuffers || granted.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

} // namespace tesmar
