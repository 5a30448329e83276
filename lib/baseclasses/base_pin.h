#pragma once

#include "lib/baseclasses/base_filter.h"
#include "lib/baseclasses/media_type.h"

namespace tesmar {

struct tPinOwner {
    com_ptr<IBaseFilter> filter;
    bool isInput = false;
};

// For anybody's pin. Without a filter when the pin cannot tell.
tPinOwner ownerOf(IPin& pin);

// Asks about each filter that the filter's connected pins of one direction lead to, in the order of EnumPins,
// until an answer is true. The one asked about is null where the peer pin cannot tell its filter. False when
// no answer is true, and when the pins cannot be listed.
template <class Ask>
bool anyConnectedFilter(IBaseFilter& filter, PIN_DIRECTION direction, Ask ask)
{
    com_ptr<IEnumPins> pins;
    if (FAILED(filter.EnumPins(pins.put())) || !pins)
        return false;
    ULONG fetched = 0;
    for (com_ptr<IPin> pin; pins->Next(1, pin.put(), &fetched) == S_OK && pin;) {
        com_ptr<IPin> peer;
        if (ownerOf(*pin).isInput == (direction == PINDIR_INPUT) && SUCCEEDED(pin->ConnectedTo(peer.put())) &&
            peer && ask(ownerOf(*peer).filter.get()))
            return true;
    }
    return false;
}

// What input and output pins share: identity, the connection and its media type. A pin is a member of its
// filter, and its references count on the filter.
class CBasePin : public Implements<CUnknown, IPin, IQualityControl> {
public:
    CBasePin(CBaseFilter& filter, PIN_DIRECTION direction, const wchar_t* name, const wchar_t* id)
        : m_filter(filter), m_direction(direction), m_name(name), m_id(id)
    {
    }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;
    ULONG NonDelegatingAddRef() override { return m_filter.AddRef(); }
    ULONG NonDelegatingRelease() override { return m_filter.Release(); }

    const wchar_t* id() const { return m_id; }
    com_ptr<IPin> GetConnected();
    bool IsConnected() { return static_cast<bool>(GetConnected()); }

    // A sample may change the type, so this is for the streaming thread and for whoever holds the filter
    // lock of a stopped filter. Others take a copy from ConnectionMediaType.
    const CMediaType& CurrentMediaType() const { return m_type; }

    // Takes over the media type that a sample carries. S_FALSE when it carries none.
    HRESULT followTypeOf(IMediaSample& sample);

    // Any result but S_OK refuses the type.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // The types that the pin prefers. Any result but S_OK ends the list.
    virtual HRESULT GetMediaType(int /*position*/, CMediaType* /*type*/) { return VFW_S_NO_MORE_ITEMS; }

    // The filter is leaving or entering the stopped state, and the pin is connected.
    virtual HRESULT Active() = 0;
    virtual void Inactive() = 0;

    // IPin
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** peer) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override { return answer(direction, m_direction); }
    STDMETHODIMP QueryId(LPWSTR* id) override { return answerWithString(id, m_id); }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    // By convention this answer means that every input feeds every output.
    STDMETHODIMP QueryInternalConnections(IPin** /*pins*/, ULONG* /*count*/) override { return E_NOTIMPL; }

    // IQualityControl
    STDMETHODIMP Notify(IBaseFilter* /*sender*/, Quality /*quality*/) override { return E_NOTIMPL; }
    STDMETHODIMP SetSink(IQualityControl* sink) override;

protected:
    // The steps of a connection, all under the filter lock.
    virtual HRESULT CheckConnect(IPin& peer);
    HRESULT SetMediaType(const AM_MEDIA_TYPE& type);
    void setConnected(IPin* peer);
    virtual void BreakConnect();

    CBaseFilter& m_filter;
    std::atomic<IQualityControl*> m_qualitySink = nullptr; // no reference, as IQualityControl prescribes

private:
    const PIN_DIRECTION m_direction;
    const wchar_t* const m_name;
    const wchar_t* const m_id;

    CCritSec m_csQuery;
    com_ptr<IPin> m_peer;
    CMediaType m_type;
};

} // namespace tesmar
