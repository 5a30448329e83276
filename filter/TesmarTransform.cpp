// The filter as an object, and its streaming run from start to stop.
#include "filter/TesmarTransform.h"

#include "compat/transform_method.h"
#include "engine/demosaic.h"
#include "filter/cpu_features.h"
#include "filter/frame.h"
#include "filter/mediatypes.h"
#include "filter/upstream_search.h"
#include "lib/libhelper/diagnostics.h"

namespace tesmar {
namespace {

// Filled while the module loads, so no two filters can race for it.
const tDemosaicSettings kDefaultDemosaicSettings{
    .reserved = 1,
    .optionFlags = 0,
    .cpuFeatures = detectCpuFeatures(),
    .matrix = {90, -12, -12, -12, 90, -12, -12, -12, 90},
    .gainRed = kUnity,
    .gainBlue = kUnity,
    .gainGreen = kUnity,
};

} // namespace

CUnknown* CTesmarTransform::CreateInstance(IUnknown* outer, HRESULT* result)
{
    return createObject<CTesmarTransform>(outer, result);
}

HRESULT CTesmarTransform::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    if (iid == IID_ITesmarTransform2)
        return GetInterface<ITesmarTransform2>(this, face);
    if (iid == IID_ITesmarTransform)
        return GetInterface<ITesmarTransform>(this, face);
    if (iid == IID_ISpecifyPropertyPages)
        return GetInterface<ISpecifyPropertyPages>(this, face);
    if (iid == IID_IPersistStream)
        return GetInterface<IPersistStream>(this, face);
    return CTransformFilter::NonDelegatingQueryInterface(iid, face);
}

STDMETHODIMP CTesmarTransform::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    auto* const page = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    *pages = {page ? 1U : 0U, page};
    if (!page)
        return E_OUTOFMEMORY;
    *page = CLSID_TesmarPropertyPage;
    return S_OK;
}

// Where there is no driver, or no memory for its accessor, the filter streams without a device.
HRESULT CTesmarTransform::StartStreaming()
{
    m_profiler.Init();
    m_devicePattern = kNoDevicePattern;
    if (!findUpstreamPropertySet(this, m_pKsPropertySet))
        return S_OK;

    m_pDevice =
        makeHolder(std::unique_ptr<drovix_acc>(new (std::nothrow) drovix_acc(m_pKsPropertySet.get())));
    if (const drovix_acc* const device = pointeeOf(m_pDevice))
        m_devicePattern = readDevicePattern(*device);
    return S_OK;
}

HRESULT CTesmarTransform::StopStreaming()
{
    m_pDevice = makeHolder<drovix_acc>();
    m_pKsPropertySet.reset();
    return S_OK;
}

HRESULT CTesmarTransform::Transform(IMediaSample* input, IMediaSample* output)
{
    tFrame frame = frameBetween(*input, *output);
    if (!frame.source || !frame.dest) {
        reportFailedCheck("pSourceBuffer != 0 && pDestBuffer != 0", "TesmarTransform", 220);
        return E_UNEXPECTED;
    }

    m_profiler.StartFrame();
    if (!readGeometry(frame))
        return E_UNEXPECTED;
    const HRESULT converted =
        m_algorithm >= kAlgorithmCompatibility ? convertByCompat(frame) : convertByEngine(frame);
    if (converted != S_OK)
        return converted;
    m_profiler.EndFrame(GetFilterGraph(), L"TesmarTransform2");

    if (!copySampleProperties(*input, *output))
        return E_UNEXPECTED;
    output->SetActualDataLength(outputDataLength(frame));
    return S_OK;
}

// The frame is laid out by the output pin's own type, which follows every type that a sample brings. The
// pin downstream is not asked: a renderer may hold its own lock while it waits for this very frame.
bool CTesmarTransform::readGeometry(tFrame& frame) const
{
    const CMediaType& type = m_output.CurrentMediaType();
    const BITMAPINFOHEADER* const header = getBitmapInfoHeader(type);
    if (!header) {
        reportFailedCheck("pHdr != 0", "TesmarTransform", 252);
        return false;
    }
    frame.width = header->biWidth;
    frame.height = header->biHeight;
    frame.outputSubtype = type.subtype;
    return true;
}

HRESULT CTesmarTransform::convertByCompat(const tFrame& frame)
{
    // There is no routine for another subtype, and its frame goes on unconverted. The negotiation takes no
    // other subtype, so this only guards the routines.
    if (!isOutputSubtype(frame.outputSubtype))
        return S_OK;
    if (const HRESULT fits = checkFrameFits(frame); fits != S_OK)
        return fits;

    // GetOptions leaves these fields alone while the configured pattern is out of range.
    tTesmarOptions options{};
    setOptionsPattern(options, ePatternBG);
    GetOptions(&options);
    if (m_devicePattern != kNoDevicePattern)
        setOptionsPattern(options, m_devicePattern);

    const auto convert = frame.output() == Output::eBGR24 ? guardedCompatRGB24 : guardedCompatRGB32;
    convert(frame.source, frame.dest, frame.width, frame.height, &options);
    return S_OK;
}

HRESULT CTesmarTransform::convertByEngine(const tFrame& frame)
{
    if (const HRESULT fits = checkFrameFits(frame); fits != S_OK)
        return fits;

    // Always the portable family: the others round differently, and users rely on these bytes.
    tDemosaicSettings settings = kDefaultDemosaicSettings;
    settings.cpuFeatures = 0;
    if (const drovix_acc* const device = pointeeOf(m_pDevice); device && (device->caps & kCapsGreenEqualise))
        settings.optionFlags |= static_cast<int32_t>(eGreenEqualise);

    const tPatternIndex pattern =
        enginePattern(m_devicePattern, m_input.CurrentMediaType().subtype, m_pattern);
    const tFrameDesc desc = describeFrame(frame);
    demosaicFrame(&desc, frame.source, static_cast<uint32_t>(pattern), frame.height < 0, &settings);
    return S_OK;
}

} // namespace tesmar
