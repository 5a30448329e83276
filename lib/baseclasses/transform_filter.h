// A filter that makes one output sample from each input sample, on the upstream filter's thread.
#pragma once

#include "lib/baseclasses/base_filter.h"
#include "lib/baseclasses/input_pin.h"
#include "lib/baseclasses/output_pin.h"

namespace tesmar {

class CTransformFilter;

class CTransformInputPin final : public CBaseInputPin {
public:
    explicit CTransformInputPin(CTransformFilter& filter);

    HRESULT CheckMediaType(const CMediaType* type) override;

    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    HRESULT CheckStreaming() override;

    CTransformFilter& m_transform;
};

class CTransformOutputPin final : public CBaseOutputPin {
public:
    explicit CTransformOutputPin(CTransformFilter& filter);

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;

    STDMETHODIMP Notify(IBaseFilter* sender, Quality quality) override;

    // The life of an output sample, under the receive lock: it is taken, typed, and delivered or dropped.
    HRESULT takeBufferFor(IMediaSample& input, com_ptr<IMediaSample>& output);
    HRESULT settleTypeOf(IMediaSample& output);
    HRESULT deliverOutput(IMediaSample& output);
    void noteDroppedOutput() { m_untold.gap = true; }

private:
    // What the receiver can learn only from a sample that it accepts.
    struct tUntold {
        bool newType = false;
        bool gap = false;
    };

    HRESULT CheckConnect(IPin& peer) override;
    void BreakConnect() override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    com_ptr<IUnknown> seekingPassThrough();

    CTransformFilter& m_transform;
    tUntold m_untold;
    CCritSec m_csSeeking;
    com_ptr<IUnknown> m_seeking; // aggregated
};

// The receive lock is held for the whole of each sample, and is taken after the filter lock.
class CTransformFilter : public CBaseFilter {
public:
    using CBaseFilter::CBaseFilter;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int index) override;

    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

protected:
    // Under the receive lock. S_OK delivers the output, S_FALSE drops it, and a failure aborts the stream.
    virtual HRESULT Transform(IMediaSample* input, IMediaSample* output) = 0;

    // On any thread.
    virtual HRESULT CheckInputType(const CMediaType* input) = 0;
    virtual HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;

    // Under the filter lock, while stopped.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;

    // Under both locks, and only when both pins are connected.
    virtual HRESULT StartStreaming() = 0;
    virtual HRESULT StopStreaming() = 0;

    CTransformInputPin m_input{*this};
    CTransformOutputPin m_output{*this};

private:
    friend class CTransformInputPin;
    friend class CTransformOutputPin;

    HRESULT Receive(IMediaSample& input);
    HRESULT abortStream(HRESULT failure);
    bool isFullyConnected() { return m_input.IsConnected() && m_output.IsConnected(); }
    void recallStreamingThread();

    CCritSec m_csReceive;
    std::atomic<bool> m_aborted = false; // until a flush or a stop
};

} // namespace tesmar
