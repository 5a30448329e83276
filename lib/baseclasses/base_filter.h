#pragma once

#include "lib/baseclasses/locks.h"
#include "lib/baseclasses/self_registration.h"
#include "lib/baseclasses/unknown.h"

#include <dshow.h>

namespace tesmar {

class CBasePin;

// A filter with a fixed set of pins, whose state changes finish at once.
//
// The filter lock serialises connections, state changes and flushes. Stopping holds it while it waits for
// the streaming thread, so nothing that a streaming thread may call takes it: what the queries hand out
// is guarded by a lock of their own, under which nobody waits.
class CBaseFilter : public Implements<CUnknown, IBaseFilter, IAMovieSetup> {
public:
    CBaseFilter(IUnknown* outer, REFCLSID clsid) : Implements(outer), m_clsid(clsid) {}

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int index) = 0;
    // What IAMovieSetup registers, if anything.
    virtual const tFilterSetup* GetSetupData() { return nullptr; }

    CCritSec& filterLock() { return m_csFilter; }
    bool IsStopped() const { return m_state == State_Stopped; }

    // Null outside a graph. The graph owns the filter, so the filter holds no reference on it.
    IFilterGraph* GetFilterGraph() const { return m_graph; }
    // Tells the application, by way of the graph if there is one.
    void NotifyEvent(LONG code, LONG_PTR first, LONG_PTR second) const;

    // IBaseFilter
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* vendor) override;

    // IAMovieSetup
    STDMETHODIMP Register() override;
    STDMETHODIMP Unregister() override;

private:
    void deactivatePins();

    const CLSID m_clsid;
    CCritSec m_csFilter;
    std::atomic<FILTER_STATE> m_state = State_Stopped;
    std::atomic<IFilterGraph*> m_graph = nullptr;
    std::atomic<IMediaEventSink*> m_eventSink = nullptr; // the graph's, so without a reference too

    CCritSec m_csQuery;
    com_ptr<IReferenceClock> m_clock;
    wchar_t m_name[MAX_FILTER_NAME] = {};
};

} // namespace tesmar
