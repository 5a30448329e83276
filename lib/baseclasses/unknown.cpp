/*
 * Answers IUnknown for the object itself and counts its references, next to a count of live
 * objects for the whole module. Calls on the inner IUnknown go to the NonDelegating methods; a
 * query that derived classes pass down ends here, where only IUnknown is still known.
 */
#include "lib/baseclasses/unknown.h"

#include <cstring>
#include <cwchar>

namespace tesmar {
namespace {

std::atomic<long> g_liveObjects = 0;

} // namespace

CUnknown::CUnknown(IUnknown* outer) : m_owner(outer ? outer : &m_inner)
{
    ++g_liveObjects;
}

CUnknown::~CUnknown()
{
    --g_liveObjects;
}

bool CUnknown::anyAliveInModule()
{
    return g_liveObjects != 0;
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** face)
{
    // The inner face, not the owner's: an outer object holds this one to reach the part's own
    // interfaces, and the owner would send its queries back to itself.
    if (iid == IID_IUnknown)
        return GetInterface(GetInner(), face);
    if (!face)
        return E_POINTER;
    *face = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return ++m_references;
}

ULONG CUnknown::NonDelegatingRelease()
{
    // Kept in a local, since the object may be gone by the return.
    const ULONG remaining = --m_references;
    if (remaining == 0) {
        // Something that the destructor releases may take and drop a reference on its way out.
        m_references = 1;
        delete this;
    }
    return remaining;
}

STDMETHODIMP CUnknown::CInner::QueryInterface(REFIID iid, void** face)
{
    return m_object.NonDelegatingQueryInterface(iid, face);
}

STDMETHODIMP_(ULONG) CUnknown::CInner::AddRef()
{
    return m_object.NonDelegatingAddRef();
}

STDMETHODIMP_(ULONG) CUnknown::CInner::Release()
{
    return m_object.NonDelegatingRelease();
}

HRESULT answerWithString(LPWSTR* out, const wchar_t* text)
{
    if (!out)
        return E_POINTER;
    const size_t size = (std::wcslen(text) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(size));
    if (!*out)
        return E_OUTOFMEMORY;
    std::memcpy(*out, text, size);
    return S_OK;
}

} // namespace tesmar
