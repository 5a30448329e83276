/*
 * Implements the filter's state changes, its list of pins and its dealings with the graph. Pause
 * is where pins are activated, and Run goes through it when the filter is stopped; Stop, or a
 * Pause that fails, deactivates them. State changes run under the filter lock, while the clock and
 * the name are read and replaced under the query lock.
 */
#include "lib/baseclasses/base_filter.h"

#include "lib/baseclasses/base_pin.h"
#include "lib/baseclasses/enumerator.h"

#include <cwchar>

namespace tesmar {
namespace {

// An enumerator holds its filter by reference, so the pins it walks stay valid after the caller
// has released the filter.
struct tPinList {
    com_ptr<CBaseFilter> filter;

    bool has(int index) const { return index < filter->GetPinCount(); }
    IPin* fetch(int index) const { return com_ptr<IPin>(filter->GetPin(index)).detach(); }
};

using CPinEnumerator = CEnumerator<IEnumPins, IID_IEnumPins, IPin, tPinList>;

} // namespace

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist)
        return GetInterface<IBaseFilter>(this, face);
    if (iid == IID_IAMovieSetup)
        return GetInterface<IAMovieSetup>(this, face);
    return CUnknown::NonDelegatingQueryInterface(iid, face);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid)
{
    return answer(clsid, m_clsid);
}

void CBaseFilter::NotifyEvent(LONG code, LONG_PTR first, LONG_PTR second) const
{
    // Read once, so that the test and the call see the same pointer even if JoinFilterGraph
    // replaces it in between.
    if (IMediaEventSink* const sink = m_eventSink)
        sink->Notify(code, first, second);
}

void CBaseFilter::deactivatePins()
{
    for (int index = 0; index < GetPinCount(); ++index)
        if (CBasePin* const pin = GetPin(index); pin->IsConnected())
            pin->Inactive();
}

STDMETHODIMP CBaseFilter::Stop()
{
    const CAutoLock lock(m_csFilter);
    // The state changes first, so the pins already see a stopped filter in Inactive; a second Stop
    // finds it stopped and leaves them alone.
    if (m_state.exchange(State_Stopped) != State_Stopped)
        deactivatePins();
    return S_OK;
}

STDMETHODIMP CBaseFilter::Pause()
{
    const CAutoLock lock(m_csFilter);
    // The filter counts as stopped until the connected pins are active. When it is running, the
    // loop ends at once and only the state changes.
    for (int index = 0; IsStopped() && index < GetPinCount(); ++index) {
        CBasePin* const pin = GetPin(index);
        if (const HRESULT result = pin->IsConnected() ? pin->Active() : S_OK; FAILED(result)) {
            // This reaches every connected pin, also those whose Active failed or was not called
            // yet, so Inactive must cope with that.
            deactivatePins();
            return result;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME /*start*/)
{
    const CAutoLock lock(m_csFilter);
    // Pause locks again on this thread, so the filter lock must be recursive.
    if (const HRESULT result = IsStopped() ? Pause() : S_OK; FAILED(result))
        return result;
    m_state = State_Running;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD /*timeout*/, FILTER_STATE* state)
{
    return answer(state, m_state);
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    // Declared before the lock and so destroyed after it: the old clock is released once the lock
    // is free.
    com_ptr<IReferenceClock> other(clock);
    const CAutoLock lock(m_csQuery);
    std::swap(m_clock, other);
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    const CAutoLock lock(m_csQuery);
    *clock = com_ptr(m_clock).detach();
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins)
{
    return CPinEnumerator::create({com_ptr<CBaseFilter>(this)}, pins);
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    for (int index = 0; index < GetPinCount(); ++index)
        if (std::wcscmp(GetPin(index)->id(), id) == 0)
            return GetInterface<IPin>(GetPin(index), reinterpret_cast<void**>(pin));
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    const CAutoLock lock(m_csQuery);
    lstrcpynW(info->achName, m_name, MAX_FILTER_NAME);
    info->pGraph = com_ptr<IFilterGraph>(m_graph).detach();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    // Asked for now, so that a streaming thread need not query a graph that may be waiting for it.
    m_eventSink = queryInterface<IMediaEventSink>(graph).get();
    const CAutoLock lock(m_csQuery);
    m_graph = graph;
    lstrcpynW(m_name, name ? name : L"", MAX_FILTER_NAME);
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* /*vendor*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBaseFilter::Register()
{
    // A filter without setup data has nothing to register, and S_FALSE still counts as success.
    const tFilterSetup* const setup = GetSetupData();
    return setup ? registerFilter(*setup) : S_FALSE;
}

STDMETHODIMP CBaseFilter::Unregister()
{
    const tFilterSetup* const setup = GetSetupData();
    return setup ? unregisterFilter(*setup) : S_FALSE;
}

} // namespace tesmar
