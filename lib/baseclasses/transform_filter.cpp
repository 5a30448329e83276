#include "lib/baseclasses/transform_filter.h"

namespace tesmar {
namespace {

bool belongsToMediaStream(IMediaSample& sample)
{
    const auto extended = queryInterface<IMediaSample2>(&sample);
    AM_SAMPLE2_PROPERTIES properties{};
    return !extended ||
           FAILED(extended->GetProperties(sizeof properties, reinterpret_cast<BYTE*>(&properties))) ||
           properties.dwStreamId == AM_STREAM_MEDIA;
}

// The filters that a walk downstream has come through, so that a loop of connections ends it.
struct tWalkedPath {
    const IUnknown* filter;
    const tWalkedPath* previous;

    bool contains(const IUnknown* other) const
    {
        return filter == other || (previous && previous->contains(other));
    }
};

// Whether the filter and every filter further down the stream have stopped. One that cannot tell its
// state counts as not stopped.
bool hasStoppedAllTheWayDown(IBaseFilter& filter, const tWalkedPath* path = nullptr)
{
    FILTER_STATE state = State_Running;
    if (FAILED(filter.GetState(0, &state)) || state != State_Stopped)
        return false;
    const com_ptr<IUnknown> identity = queryInterface<IUnknown>(&filter);
    if (path && path->contains(identity.get()))
        return true;

    const tWalkedPath here{identity.get(), path};
    return !anyConnectedFilter(filter, PINDIR_OUTPUT, [&here](IBaseFilter* next) {
        return !next || !hasStoppedAllTheWayDown(*next, &here);
    });
}

} // namespace

CBasePin* CTransformFilter::GetPin(int index)
{
    if (index == 0)
        return &m_input;
    return index == 1 ? &m_output : nullptr;
}

STDMETHODIMP CTransformFilter::Pause()
{
    const CAutoLock lock(filterLock());
    if (!IsStopped())
        return CBaseFilter::Pause();

    if (!isFullyConnected()) {
        // No sample will ever come, and a renderer would wait for one to finish pausing.
        m_output.DeliverEndOfStream();
        return CBaseFilter::Pause();
    }

    const CAutoLock receiveLock(m_csReceive);
    if (const HRESULT started = StartStreaming(); FAILED(started))
        return started;
    const HRESULT paused = CBaseFilter::Pause();
    if (FAILED(paused))
        StopStreaming();
    return paused;
}

STDMETHODIMP CTransformFilter::Stop()
{
    const CAutoLock lock(filterLock());
    if (IsStopped())
        return S_OK;

    // Decommit first: the streaming thread may be waiting for a buffer while it holds the receive lock.
    CBaseFilter::Stop();
    recallStreamingThread();

    const CAutoLock receiveLock(m_csReceive);
    m_aborted = false;
    return isFullyConnected() ? StopStreaming() : S_OK;
}

// A paused renderer holds on to the thread that brought it a sample. A graph stops its renderers first,
// but an application may stop filters alone, and then only a flush gets the thread back, through any
// filter in between that has stopped. Where every filter downstream has stopped they have let go by
// themselves, and one may have finished a file that a flush would spoil.
void CTransformFilter::recallStreamingThread()
{
    if (!m_csReceive.isHeldByAnotherThread() || hasStoppedAllTheWayDown(*this))
        return;
    m_output.DeliverBeginFlush();
    const CAutoLock returned(m_csReceive);
    m_output.DeliverEndFlush();
}

// A source stops sending after any result but S_OK. What the allocator and the receiver answer is theirs
// to report, and only passes through.
HRESULT CTransformFilter::Receive(IMediaSample& input)
{
    if (const HRESULT followed = m_input.followTypeOf(input); FAILED(followed))
        return abortStream(followed);
    if (!belongsToMediaStream(input))
        return m_output.Deliver(&input);

    com_ptr<IMediaSample> output;
    if (const HRESULT taken = m_output.takeBufferFor(input, output); FAILED(taken))
        return taken;

    const HRESULT typed = m_output.settleTypeOf(*output);
    const HRESULT result = FAILED(typed) ? typed : Transform(&input, output.get());
    if (result == S_OK)
        return m_output.deliverOutput(*output);

    output.reset();
    m_output.noteDroppedOutput();
    return FAILED(result) ? abortStream(result) : S_OK;
}

// A stream that is being flushed or stopped has been given up already, and its failure is the source's
// alone. Otherwise the error goes first, or an application that waits for completion would take the end
// for a success.
HRESULT CTransformFilter::abortStream(HRESULT failure)
{
    if (IsStopped() || m_input.IsFlushing())
        return failure;
    m_aborted = true;
    NotifyEvent(EC_ERRORABORT, failure, 0);
    m_output.DeliverEndOfStream();
    return failure;
}

CTransformInputPin::CTransformInputPin(CTransformFilter& filter)
    : CBaseInputPin(filter, L"XForm In", L"In"), m_transform(filter)
{
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* type)
{
    if (const HRESULT result = m_transform.CheckInputType(type); result != S_OK)
        return result;
    CMediaType output;
    const HRESULT known = m_transform.m_output.ConnectionMediaType(&output);
    if (known == VFW_E_NOT_CONNECTED)
        return S_OK;
    return FAILED(known) ? known : m_transform.CheckTransform(type, &output);
}

HRESULT CTransformInputPin::CheckStreaming()
{
    // In this order, because connections cannot change once the filter is known not to be stopped.
    if (const HRESULT result = CBaseInputPin::CheckStreaming(); result != S_OK)
        return result;
    if (!m_transform.m_output.IsConnected())
        return VFW_E_NOT_CONNECTED;
    return m_transform.m_aborted ? VFW_E_RUNTIME_ERROR : S_OK;
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample)
{
    const CAutoLock lock(m_transform.m_csReceive);
    const HRESULT admitted = CBaseInputPin::Receive(sample);
    return admitted == S_OK ? m_transform.Receive(*sample) : admitted;
}

STDMETHODIMP CTransformInputPin::EndOfStream()
{
    const CAutoLock lock(m_transform.m_csReceive);
    const HRESULT admitted = CheckStreaming();
    return admitted == S_OK ? m_transform.m_output.DeliverEndOfStream() : admitted;
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_transform.m_output.DeliverNewSegment(start, stop, rate);
}

// A flush is what frees a blocked streaming thread, so it must not wait for the receive lock.
STDMETHODIMP CTransformInputPin::BeginFlush()
{
    const CAutoLock lock(m_filter.filterLock());
    CBaseInputPin::BeginFlush();
    return m_transform.m_output.DeliverBeginFlush();
}

// The sample in hand belongs to the flushed stream, and must be gone before downstream is ready again;
// BeginFlush has freed it from anything downstream that held it. Then this pin admits samples again.
STDMETHODIMP CTransformInputPin::EndFlush()
{
    const CAutoLock lock(m_filter.filterLock());
    const CAutoLock receiveLock(m_transform.m_csReceive);
    const HRESULT result = m_transform.m_output.DeliverEndFlush();
    m_transform.m_aborted = false;
    CBaseInputPin::EndFlush();
    return result;
}

CTransformOutputPin::CTransformOutputPin(CTransformFilter& filter)
    : CBaseOutputPin(filter, L"XForm Out", L"Out"), m_transform(filter)
{
}

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition)
        if (const com_ptr<IUnknown> seeking = seekingPassThrough())
            return seeking->QueryInterface(iid, face);
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, face);
}

// A graph seeks through its renderers, which ask their way upstream. The platform has a part for that.
com_ptr<IUnknown> CTransformOutputPin::seekingPassThrough()
{
    const CAutoLock lock(m_csSeeking);
    com_ptr<IUnknown> inner;
    if (!m_seeking && SUCCEEDED(createInstance(CLSID_SeekingPassThru, inner, GetOwner()))) {
        const auto setup = queryInterface<ISeekingPassThru>(inner.get());
        if (setup && SUCCEEDED(setup->Init(FALSE, &m_transform.m_input)))
            m_seeking = inner;
    }
    return m_seeking;
}

HRESULT CTransformOutputPin::CheckConnect(IPin& peer)
{
    const HRESULT result = CBaseOutputPin::CheckConnect(peer);
    return SUCCEEDED(result) && !m_transform.m_input.IsConnected() ? E_UNEXPECTED : result;
}

void CTransformOutputPin::BreakConnect()
{
    m_untold = {};
    CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* type)
{
    CMediaType input;
    if (FAILED(m_transform.m_input.ConnectionMediaType(&input)))
        return E_INVALIDARG;
    return m_transform.CheckTransform(&input, type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* type)
{
    return m_transform.m_input.IsConnected() ? m_transform.GetMediaType(position, type) : VFW_S_NO_MORE_ITEMS;
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    return m_transform.DecideBufferSize(allocator, request);
}

STDMETHODIMP CTransformOutputPin::Notify(IBaseFilter* /*sender*/, Quality quality)
{
    if (IQualityControl* const sink = m_qualitySink)
        return sink->Notify(&m_filter, quality);
    return m_transform.m_input.PassNotify(quality);
}

// A renderer that owns the buffers uses the times to decide when to part with one, and may want to know
// that a frame has been skipped.
HRESULT CTransformOutputPin::takeBufferFor(IMediaSample& input, com_ptr<IMediaSample>& output)
{
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    const HRESULT timed = input.GetTime(&start, &end);
    REFERENCE_TIME* const knownStart = timed == S_OK || timed == VFW_S_NO_STOP_TIME ? &start : nullptr;
    REFERENCE_TIME* const knownEnd = timed == S_OK ? &end : nullptr;

    const DWORD flags = m_untold.gap ? AM_GBF_PREVFRAMESKIPPED : 0;
    const HRESULT taken = GetDeliveryBuffer(output, knownStart, knownEnd, flags);
    if (SUCCEEDED(taken) && knownStart)
        output->SetTime(knownStart, knownEnd);
    return taken;
}

// A renderer attaches a new type to one buffer only, and adopts it when that sample comes back. If the
// sample never does, the next has to carry the type in its place.
HRESULT CTransformOutputPin::settleTypeOf(IMediaSample& output)
{
    const HRESULT followed = followTypeOf(output);
    if (followed == S_FALSE && m_untold.newType)
        return output.SetMediaType(const_cast<CMediaType*>(&CurrentMediaType()));
    if (followed == S_OK)
        m_untold.newType = true;
    return followed;
}

HRESULT CTransformOutputPin::deliverOutput(IMediaSample& output)
{
    if (m_untold.gap)
        output.SetDiscontinuity(TRUE);
    const HRESULT result = Deliver(&output);
    if (result == S_OK)
        m_untold = {};
    return result;
}

} // namespace tesmar
