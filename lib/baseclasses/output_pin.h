#pragma once

#include "lib/baseclasses/base_pin.h"

namespace tesmar {

// A pin that agrees a media type and an allocator with its peer and pushes samples to it.
class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(CBaseFilter& filter, const wchar_t* name, const wchar_t* id)
        : CBasePin(filter, PINDIR_OUTPUT, name, id)
    {
    }

    HRESULT Active() override { return m_allocator->Commit(); }
    // This also releases a thread that waits in GetDeliveryBuffer.
    void Inactive() override { m_allocator->Decommit(); }

    // For the streaming thread of a connected pin. The times may be null; the flags are AM_GBF_*.
    HRESULT GetDeliveryBuffer(com_ptr<IMediaSample>& sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                              DWORD flags = 0)
    {
        return m_allocator->GetBuffer(sample.put(), start, end, flags);
    }
    HRESULT Deliver(IMediaSample* sample) { return m_transport->Receive(sample); }

    // Without a peer there is nobody to tell, and these succeed.
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // IPin
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin* /*connector*/, const AM_MEDIA_TYPE* /*type*/) override
    {
        return E_UNEXPECTED;
    }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME /*start*/, REFERENCE_TIME /*stop*/, double /*rate*/) override
    {
        return E_UNEXPECTED;
    }

protected:
    // Completes the peer's requirements and sets them on the allocator.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    void BreakConnect() override;

private:
    HRESULT agreeMediaType(IPin& receiver, const AM_MEDIA_TYPE& partial);
    HRESULT attemptConnection(IPin& receiver, const AM_MEDIA_TYPE& type);
    HRESULT CompleteConnect(IPin& receiver);
    HRESULT offerAllocator();

    com_ptr<IMemInputPin> m_transport;
    com_ptr<IMemAllocator> m_allocator;
};

} // namespace tesmar
