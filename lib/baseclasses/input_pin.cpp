/*
 * Takes the peer and media type offered by the other side, settles on an allocator and decides
 * whether a sample may enter. ReceiveConnection and the allocator calls lock the filter, while the
 * sample and flush calls take no lock here and pass the flushing state through an atomic flag.
 * Receive and ReceiveMultiple both rest on the virtual CheckStreaming, so an override of it
 * changes the answer of both.
 */
#include "lib/baseclasses/input_pin.h"

namespace tesmar {

STDMETHODIMP CBaseInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    const CAutoLock lock(m_filter.filterLock());
    HRESULT result = CheckConnect(*connector);
    if (SUCCEEDED(result))
        result = SetMediaType(*type);
    if (SUCCEEDED(result))
        setConnected(connector);
    return result;
}

void CBaseInputPin::BreakConnect()
{
    m_allocator.reset();
    CBasePin::BreakConnect();
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    const CAutoLock lock(m_filter.filterLock());
    // An allocator is made on the first request and kept, so later calls return the same one until
    // NotifyAllocator replaces it or the connection breaks.
    const HRESULT result = m_allocator ? S_OK : createInstance(CLSID_MemoryAllocator, m_allocator);
    *allocator = com_ptr(m_allocator).detach();
    return result;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL /*readOnly*/)
{
    if (!allocator)
        return E_POINTER;
    const CAutoLock lock(m_filter.filterLock());
    m_allocator = com_ptr(allocator);
    return S_OK;
}

void CBaseInputPin::Inactive()
{
    // A flush that was begun but not ended before the stop must not hold back samples in the next
    // run.
    m_flushing = false;
    if (m_allocator)
        m_allocator->Decommit();
}

HRESULT CBaseInputPin::CheckStreaming()
{
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (m_filter.IsStopped())
        return VFW_E_WRONG_STATE;
    return m_flushing ? S_FALSE : S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample)
{
    return sample ? CheckStreaming() : E_POINTER;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* received)
{
    if (!samples || !received)
        return E_POINTER;
    // The number accepted is counted in *received itself, so when the third of five samples is
    // refused it is left at 2.
    for (*received = 0; *received < count; ++*received)
        if (const HRESULT result = Receive(samples[*received]); result != S_OK)
            return result;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::BeginFlush()
{
    m_flushing = true;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush()
{
    m_flushing = false;
    return S_OK;
}

HRESULT CBaseInputPin::PassNotify(const Quality& quality)
{
    com_ptr<IQualityControl> receiver(m_qualitySink);
    if (!receiver)
        receiver = queryInterface<IQualityControl>(GetConnected().get());
    return receiver ? receiver->Notify(&m_filter, quality) : VFW_E_NOT_FOUND;
}

} // namespace tesmar
