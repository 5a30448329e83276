#pragma once

#include "lib/baseclasses/base_pin.h"

namespace tesmar {

// A pin that is pushed samples. A derived class adds what becomes of them and of the stream's end.
class CBaseInputPin : public Offers<CBasePin, IMemInputPin, IID_IMemInputPin> {
public:
    CBaseInputPin(CBaseFilter& filter, const wchar_t* name, const wchar_t* id)
        : Offers(filter, PINDIR_INPUT, name, id)
    {
    }

    HRESULT Active() override { return S_OK; }
    bool IsFlushing() const { return m_flushing; }
    void Inactive() override;

    // Sends a quality message to the pin's sink, or else upstream.
    HRESULT PassNotify(const Quality& quality);

    // IPin
    STDMETHODIMP Connect(IPin* /*receiver*/, const AM_MEDIA_TYPE* /*type*/) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // IMemInputPin
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* /*properties*/) override { return E_NOTIMPL; }
    // Admits a sample. Only S_OK lets it go on.
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, LONG count, LONG* received) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

protected:
    // S_OK when data may pass, S_FALSE during a flush.
    virtual HRESULT CheckStreaming();
    void BreakConnect() override;

private:
    com_ptr<IMemAllocator> m_allocator;
    std::atomic<bool> m_flushing = false;
};

} // namespace tesmar
