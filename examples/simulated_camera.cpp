/*
 * Plays a capture filter together with its camera driver. The pin offers the one media type that
 * it was built with and sizes its buffers by it. A captured frame is copied into a buffer obtained
 * through the pin and delivered downstream in the caller's thread. Apart from that path, the
 * property set answers from the driver member.
 */
#include "examples/simulated_camera.h"

#include <TesmarInterfaces.h>

#include <algorithm>
#include <cstring>

namespace tesmar {
namespace {

constexpr DWORD kCapabilitiesProperty = 11;
constexpr DWORD kPatternProperty = 12;
constexpr DWORD kRequestSize = 48;
constexpr size_t kValueOffset = 24;
constexpr REFERENCE_TIME kThirtyFramesASecond = 333333;

// The size is tested first, so memcmp does not read beyond a shorter buffer.
bool isBlankRequest(const void* buffer, DWORD size)
{
    constexpr uint8_t kBlank[kRequestSize] = {};
    return size == kRequestSize && std::memcmp(buffer, kBlank, size) == 0;
}

} // namespace

GUID subtypeOf(const char (&code)[5])
{
    // Subtypes made from a four-character code differ only in Data1, so any of them can serve as
    // the template. The code's first character becomes the lowest byte, and its closing zero is
    // not copied.
    GUID subtype = MEDIASUBTYPE_YUY2;
    std::memcpy(&subtype.Data1, code, sizeof subtype.Data1);
    return subtype;
}

CMediaType videoType(const GUID& subtype, int32_t width, int32_t height, int bitsPerPixel)
{
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = TRUE;
    // A negative height, for top-down lines, still has to give a positive size. 640 x -480 at 8
    // bits gives 307,200 bytes.
    type.lSampleSize = static_cast<ULONG>(std::abs(int64_t{width} * height) * bitsPerPixel / 8);

    auto* const info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info)
        throw std::bad_alloc();
    info->AvgTimePerFrame = kThirtyFramesASecond;
    info->bmiHeader.biSize = sizeof info->bmiHeader;
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = bitsPerPixel == 8 ? subtype.Data1 : BI_RGB;
    info->bmiHeader.biSizeImage = type.lSampleSize;
    return type;
}

CSimulatedCamera::CSimulatedCamera(CMediaType type, std::optional<tDriver> answers)
    : Implements(nullptr, GUID_NULL), driver(answers), m_pin(*this, std::move(type))
{
}

com_ptr<IMediaSample> CSimulatedCamera::expose(std::span<const uint8_t> frame)
{
    com_ptr<IMediaSample> sample;
    BYTE* buffer = nullptr;
    // The length is set before the copy, so a frame that the sample refuses as too long is not
    // written into its buffer.
    if (FAILED(m_pin.GetDeliveryBuffer(sample, nullptr, nullptr)) || FAILED(sample->GetPointer(&buffer)) ||
        FAILED(sample->SetActualDataLength(static_cast<LONG>(frame.size()))))
        return {};
    std::copy(frame.begin(), frame.end(), buffer);
    sample->SetSyncPoint(TRUE);
    return sample;
}

HRESULT CSimulatedCamera::capture(std::span<const uint8_t> frame)
{
    const com_ptr<IMediaSample> sample = expose(frame);
    // Whatever went wrong in expose arrives as an empty sample, so this one code stands for all of
    // its failures.
    return sample ? m_pin.Deliver(sample.get()) : VFW_E_WRONG_STATE;
}

HRESULT CSimulatedCamera::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    // Get reads the driver without testing for it, so the member has to keep a value once a client
    // holds this interface.
    if (iid == IID_IKsPropertySet && driver)
        return GetInterface<IKsPropertySet>(this, face);
    return CBaseFilter::NonDelegatingQueryInterface(iid, face);
}

// Tells the graph not to wait for a first frame before it runs.
STDMETHODIMP CSimulatedCamera::GetState(DWORD timeout, FILTER_STATE* state)
{
    const HRESULT result = CBaseFilter::GetState(timeout, state);
    return SUCCEEDED(result) && *state == State_Paused ? VFW_S_CANT_CUE : result;
}

STDMETHODIMP CSimulatedCamera::Get(REFGUID set, DWORD id, void* instance, DWORD instanceSize, void* data,
                                   DWORD dataSize, DWORD* returned)
{
    if (set != kDevicePropertySet)
        return E_PROP_SET_UNSUPPORTED;
    if (!isBlankRequest(instance, instanceSize) || !isBlankRequest(data, dataSize))
        return E_INVALIDARG;

    // A real driver leaves bytes of its own around the value, whether or not it can answer.
    std::memset(data, 0xEE, dataSize);
    // An unknown id and a property without a value both end as nullopt and are refused below. By
    // then the caller's data is already overwritten with the filler.
    const std::optional<int32_t> value = id == kCapabilitiesProperty ? driver->capabilities
                                         : id == kPatternProperty    ? driver->pattern
                                                                     : std::nullopt;
    if (!value)
        return E_PROP_ID_UNSUPPORTED;
    // The value takes bytes 24 to 27 of the 48. The others keep the filler, so a reader with a
    // wrong offset gets 0xEE bytes and not a plausible zero.
    std::memcpy(static_cast<uint8_t*>(data) + kValueOffset, &*value, sizeof *value);
    *returned = dataSize;
    return S_OK;
}

HRESULT CSimulatedCamera::CCapturePin::CheckMediaType(const CMediaType* type)
{
    return matchesPartial(*type, m_offered) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSimulatedCamera::CCapturePin::GetMediaType(int position, CMediaType* type)
{
    return position == 0 ? type->Set(m_offered) : VFW_S_NO_MORE_ITEMS;
}

HRESULT CSimulatedCamera::CCapturePin::DecideBufferSize(IMemAllocator* allocator,
                                                        ALLOCATOR_PROPERTIES* request)
{
    request->cBuffers = 2;
    // Relies on the offered type to carry its sample size, as those from videoType do. Two buffers
    // let one sample be held while the next is filled.
    request->cbBuffer = static_cast<LONG>(m_offered.lSampleSize);
    ALLOCATOR_PROPERTIES granted{};
    return allocator->SetProperties(request, &granted);
}

} // namespace tesmar
