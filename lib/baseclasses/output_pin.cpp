/*
 * Connects to a receiver and passes stream events on to it. Connect tries a complete type
 * directly; otherwise agreeMediaType walks the lists of both pins and calls attemptConnection for
 * each suitable candidate until one succeeds. An attempt sets the type, records the peer, asks the
 * receiver and lets CompleteConnect settle transport and allocator. If the receiver or
 * CompleteConnect fails, BreakConnect clears what was recorded, so that the next candidate starts
 * afresh.
 */
#include "lib/baseclasses/output_pin.h"

#include <algorithm>

namespace tesmar {
namespace {

media_type_ptr nextType(IEnumMediaTypes& types)
{
    AM_MEDIA_TYPE* type = nullptr;
    ULONG fetched = 0;
    return media_type_ptr(types.Next(1, &type, &fetched) == S_OK ? type : nullptr);
}

// These say only that the type will not do; any other failure is worth reporting.
bool isMereRefusal(HRESULT result)
{
    return result == VFW_E_TYPE_NOT_ACCEPTED || result == E_INVALIDARG || result == E_FAIL;
}

} // namespace

STDMETHODIMP CBaseOutputPin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    if (!receiver)
        return E_POINTER;
    const CAutoLock lock(m_filter.filterLock());
    if (const HRESULT result = CheckConnect(*receiver); FAILED(result))
        return result;
    if (type && !isPartial(*type))
        return attemptConnection(*receiver, *type);
    // A zeroed type has GUID_NULL in all three places that matchesPartial compares, so without a
    // wish from the caller no proposal is ruled out by its type.
    return agreeMediaType(*receiver, type ? *type : AM_MEDIA_TYPE{});
}

// The receiver's preferences come first. One without a format block is a wish that no frame can be
// laid out by, and is passed over.
HRESULT CBaseOutputPin::agreeMediaType(IPin& receiver, const AM_MEDIA_TYPE& partial)
{
    // Mere refusals leave this as it is, and the last graver failure replaces it. After E_FAIL,
    // E_OUTOFMEMORY and E_FAIL again, the caller gets E_OUTOFMEMORY.
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (IPin* const proposer : {&receiver, static_cast<IPin*>(this)}) {
        com_ptr<IEnumMediaTypes> types;
        if (FAILED(proposer->EnumMediaTypes(types.put())) || !types)
            continue;
        while (const media_type_ptr type = nextType(*types)) {
            if (!hasFormatBlock(*type) || !matchesPartial(*type, partial))
                continue;
            const HRESULT result = attemptConnection(receiver, *type);
            if (SUCCEEDED(result))
                return result;
            if (!isMereRefusal(result))
                failure = result;
        }
    }
    return failure;
}

HRESULT CBaseOutputPin::attemptConnection(IPin& receiver, const AM_MEDIA_TYPE& type)
{
    HRESULT result = SetMediaType(type);
    if (FAILED(result))
        return result;

    // The receiver may ask this pin about the connection before it answers.
    setConnected(&receiver);
    result = receiver.ReceiveConnection(this, &type);
    if (SUCCEEDED(result)) {
        result = CompleteConnect(receiver);
        if (SUCCEEDED(result))
            return S_OK;
        // The receiver has accepted by now, so it must be told to let go before this side forgets
        // it.
        receiver.Disconnect();
    }
    BreakConnect();
    return result;
}

// The receiver's allocator if it has one that will do, else one of the platform's.
HRESULT CBaseOutputPin::CompleteConnect(IPin& receiver)
{
    m_transport = queryInterface<IMemInputPin>(&receiver);
    if (!m_transport)
        return VFW_E_NO_TRANSPORT;
    // The receiver's allocator is passed over if either sizing it or handing it over fails. The
    // platform's then goes through the same offer, and its result is final.
    if (SUCCEEDED(m_transport->GetAllocator(m_allocator.put())) && m_allocator && SUCCEEDED(offerAllocator()))
        return S_OK;
    const HRESULT created = createInstance(CLSID_MemoryAllocator, m_allocator);
    return FAILED(created) ? created : offerAllocator();
}

HRESULT CBaseOutputPin::offerAllocator()
{
    ALLOCATOR_PROPERTIES request{};
    // Requirements are optional, and CBaseInputPin answers E_NOTIMPL. Clearing the request drops
    // anything a failed call has written, so DecideBufferSize starts from zeros and an alignment
    // of 1.
    if (FAILED(m_transport->GetAllocatorRequirements(&request)))
        request = {};
    request.cbAlign = std::max<LONG>(request.cbAlign, 1);
    const HRESULT sized = DecideBufferSize(m_allocator.get(), &request);
    return FAILED(sized) ? sized : m_transport->NotifyAllocator(m_allocator.get(), FALSE);
}

void CBaseOutputPin::BreakConnect()
{
    m_allocator.reset();
    m_transport.reset();
    CBasePin::BreakConnect();
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    // The local reference keeps the peer alive through the call, even if the pin is disconnected
    // meanwhile.
    const com_ptr<IPin> peer = GetConnected();
    return peer ? peer->EndOfStream() : S_OK;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    const com_ptr<IPin> peer = GetConnected();
    return peer ? peer->BeginFlush() : S_OK;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    const com_ptr<IPin> peer = GetConnected();
    return peer ? peer->EndFlush() : S_OK;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    const com_ptr<IPin> peer = GetConnected();
    return peer ? peer->NewSegment(start, stop, rate) : S_OK;
}

} // namespace tesmar
