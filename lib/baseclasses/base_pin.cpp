/*
 * Implements the part of a connection that input and output pins have in common. CheckConnect,
 * SetMediaType and setConnected are the steps that make one, and BreakConnect undoes it; the peer
 * and the type change under the pin's query lock, so that other threads can take references and
 * copies. During streaming, followTypeOf replaces the type through the same check in SetMediaType.
 */
#include "lib/baseclasses/base_pin.h"

#include "lib/baseclasses/enumerator.h"

namespace tesmar {
namespace {

struct tTypeList {
    com_ptr<CBasePin> pin;

    // A type that memory is too short to build is still in the list.
    bool has(int index) const
    {
        CMediaType type;
        const HRESULT result = pin->GetMediaType(index, &type);
        return result == S_OK || result == E_OUTOFMEMORY;
    }

    AM_MEDIA_TYPE* fetch(int index) const
    {
        CMediaType type;
        if (pin->GetMediaType(index, &type) != S_OK)
            return nullptr;
        auto* const item = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        // Only with memory in hand does the item take over what the type owns; otherwise it stays
        // with the local type.
        if (item)
            *item = type.detach();
        return item;
    }
};

using CTypeEnumerator = CEnumerator<IEnumMediaTypes, IID_IEnumMediaTypes, AM_MEDIA_TYPE, tTypeList>;

} // namespace

tPinOwner ownerOf(IPin& pin)
{
    PIN_INFO info{};
    tPinOwner owner;
    // QueryPinInfo hands over a filter that is already referenced, so the owner adopts it without
    // counting again.
    if (SUCCEEDED(pin.QueryPinInfo(&info))) {
        *owner.filter.put() = info.pFilter;
        owner.isInput = info.dir == PINDIR_INPUT;
    }
    return owner;
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    if (iid == IID_IPin)
        return GetInterface<IPin>(this, face);
    if (iid == IID_IQualityControl)
        return GetInterface<IQualityControl>(this, face);
    return CUnknown::NonDelegatingQueryInterface(iid, face);
}

com_ptr<IPin> CBasePin::GetConnected()
{
    const CAutoLock lock(m_csQuery);
    return m_peer;
}

void CBasePin::setConnected(IPin* peer)
{
    // Outlives the lock, so the old peer is released only after it; that release may run foreign
    // code.
    com_ptr<IPin> other(peer);
    const CAutoLock lock(m_csQuery);
    std::swap(m_peer, other);
}

HRESULT CBasePin::CheckConnect(IPin& peer)
{
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (!m_filter.IsStopped())
        return VFW_E_NOT_STOPPED;
    // Starts as this pin's own direction, so a peer that fails to answer is refused as if it had
    // the same one.
    PIN_DIRECTION theirs = m_direction;
    peer.QueryDirection(&theirs);
    return theirs == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::SetMediaType(const AM_MEDIA_TYPE& type)
{
    // The copy is checked, not the caller's type, and the current type stays until the new one has
    // passed.
    CMediaType other;
    if (const HRESULT copied = other.Set(type); FAILED(copied))
        return copied;
    if (CheckMediaType(&other) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const CAutoLock lock(m_csQuery);
    std::swap(m_type, other);
    return S_OK;
}

void CBasePin::BreakConnect()
{
    // The peer goes first. A ConnectionMediaType call between the two steps then reports no
    // connection instead of an empty type.
    setConnected(nullptr);
    CMediaType other;
    const CAutoLock lock(m_csQuery);
    std::swap(m_type, other);
}

HRESULT CBasePin::followTypeOf(IMediaSample& sample)
{
    AM_MEDIA_TYPE* attached = nullptr;
    if (sample.GetMediaType(&attached) != S_OK || !attached)
        return S_FALSE;
    const media_type_ptr type(attached);
    const HRESULT result = SetMediaType(*type);
    // Only a refusal is translated; a failed copy, such as for want of memory, passes through.
    return result == VFW_E_TYPE_NOT_ACCEPTED ? VFW_E_INVALIDMEDIATYPE : result;
}

STDMETHODIMP CBasePin::Disconnect()
{
    const CAutoLock lock(m_filter.filterLock());
    if (!m_filter.IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!IsConnected())
        return S_FALSE;
    BreakConnect();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** peer)
{
    if (!peer)
        return E_POINTER;
    *peer = GetConnected().detach();
    return *peer ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    // Goes out even on failure, so the caller's structure is filled in either way.
    CMediaType copy;
    const CAutoLock lock(m_csQuery);
    const HRESULT result = m_peer ? copy.Set(m_type) : VFW_E_NOT_CONNECTED;
    *type = copy.detach();
    return result;
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = com_ptr<IBaseFilter>(&m_filter).detach();
    info->dir = m_direction;
    lstrcpynW(info->achName, m_name, MAX_PIN_NAME);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    CMediaType copy;
    // A copy that fails for want of memory also reads as a refusal here.
    return SUCCEEDED(copy.Set(*type)) && CheckMediaType(&copy) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    return CTypeEnumerator::create({com_ptr<CBasePin>(this)}, types);
}

STDMETHODIMP CBasePin::SetSink(IQualityControl* sink)
{
    m_qualitySink = sink;
    return S_OK;
}

} // namespace tesmar
