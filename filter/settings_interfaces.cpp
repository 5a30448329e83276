// How the settings are reached from outside: the filter's two interfaces and its persisted stream.
#include "filter/TesmarTransform.h"
#include "lib/libhelper/registry_helper.h"

namespace tesmar {
namespace {

// Little-endian, as stored. The mode is not persisted.
struct tPersistedSettings {
    uint32_t size;
    int32_t pattern;
    int32_t algorithm;
};
static_assert(sizeof(tPersistedSettings) == 12);

// S_OK once all of the record is in the stream, whatever success the stream reports.
HRESULT writeWhole(IStream& stream, const tPersistedSettings& record)
{
    ULONG taken = 0;
    if (const HRESULT result = stream.Write(&record, sizeof record, &taken); FAILED(result))
        return result;
    return taken < sizeof record ? STG_E_MEDIUMFULL : S_OK;
}

} // namespace

STDMETHODIMP CTesmarTransform::SetOptions(const tTesmarOptions* options)
{
    if (!options)
        return E_POINTER;
    m_pattern = patternFromOptions(*options);
    m_mode = options->mode;
    m_dirty = true;
    saveOptionsToRegistry();
    return S_OK;
}

STDMETHODIMP CTesmarTransform::GetOptions(tTesmarOptions* options)
{
    if (!options)
        return E_POINTER;
    options->mode = m_mode;
    if (const int32_t pattern = m_pattern; isPatternIndex(pattern))
        setOptionsPattern(*options, pattern);
    return S_OK;
}

// For other programs to read; the filter never does. A failure here is no failure of the setting.
void CTesmarTransform::saveOptionsToRegistry()
{
    const reg_key key = createUserKey(L"Software\\Orvane\\TesmarTransform");
    if (!key)
        return;
    tTesmarOptions options{};
    GetOptions(&options);
    writeDword(key, L"Algorithm", static_cast<uint32_t>(options.mode));
    writeDword(key, L"FirstLineRG", static_cast<uint32_t>(options.firstLineRG));
    writeDword(key, L"FirstPixelGreenInRGLine", static_cast<uint32_t>(options.firstPixelGreenInRGLine));
}

STDMETHODIMP CTesmarTransform::SetPattern(int32_t pattern)
{
    m_pattern = pattern;
    return S_OK;
}

STDMETHODIMP CTesmarTransform::GetPattern(int32_t* pattern)
{
    return answer(pattern, m_pattern);
}

STDMETHODIMP CTesmarTransform::SetAlgorithm(int32_t id)
{
    m_algorithm = id;
    return S_OK;
}

STDMETHODIMP CTesmarTransform::GetAlgorithm(int32_t* id)
{
    return answer(id, m_algorithm);
}

// With a reference of its own the caller can ask a slow driver without holding up a state change.
holder_ref<drovix_acc> CTesmarTransform::currentDevice()
{
    const CAutoLock lock(filterLock());
    return shareHolder(m_pDevice);
}

STDMETHODIMP CTesmarTransform::GetDevicePattern(int32_t reserved, int32_t* pattern)
{
    if (!pattern)
        return E_POINTER;
    if (reserved != 0)
        return E_NOTIMPL;
    if (!m_input.IsConnected())
        return VFW_E_NOT_CONNECTED;

    const holder_ref<drovix_acc> holder = currentDevice();
    const drovix_acc* const device = pointeeOf(holder);
    const int32_t reported = device ? readDevicePattern(*device) : kNoDevicePattern;
    return reported == kNoDevicePattern ? E_NOTIMPL : answer(pattern, reported);
}

STDMETHODIMP CTesmarTransform::IsDirty()
{
    return m_dirty ? S_OK : S_FALSE;
}

STDMETHODIMP CTesmarTransform::Load(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    tPersistedSettings record{};
    ULONG arrived = 0;
    const HRESULT result = stream->Read(&record, sizeof record, &arrived);
    if (FAILED(result) || record.size < sizeof record)
        return result;
    if (arrived < sizeof record)
        return STG_E_READFAULT;
    m_pattern = record.pattern;
    m_algorithm = record.algorithm;
    return S_OK;
}

// The flag is cleared before the values are taken, so that a change made while they are written leaves the
// filter dirty. A failed write puts back the flag that it cleared.
STDMETHODIMP CTesmarTransform::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    const bool wasDirty = clearDirty && m_dirty.exchange(false);
    const tPersistedSettings record{sizeof record, m_pattern, m_algorithm};
    const HRESULT written = writeWhole(*stream, record);
    if (FAILED(written) && wasDirty)
        m_dirty = true;
    return written;
}

STDMETHODIMP CTesmarTransform::GetSizeMax(ULARGE_INTEGER* size)
{
    return answer(size, {.QuadPart = sizeof(tPersistedSettings)});
}

} // namespace tesmar
