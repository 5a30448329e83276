// Identity, reference counts and aggregation.
//
// Nothing in this layer throws: it allocates with the nothrow forms and answers E_OUTOFMEMORY.
#pragma once

#include "lib/libhelper/com_ptr.h"

#include <atomic>

namespace tesmar {

// What an object itself answers, as opposed to the outer object that it may be aggregated in.
struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
    virtual ~INonDelegatingUnknown() = default;
};

// A COM object. Its count starts at 0, so whoever creates it takes the first reference.
class CUnknown : public INonDelegatingUnknown {
public:
    explicit CUnknown(IUnknown* outer = nullptr);
    ~CUnknown() override;
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // The outer object, or the object's own IUnknown when it stands alone.
    IUnknown* GetOwner() const { return m_owner; }
    IUnknown* GetInner() { return &m_inner; }

    static bool anyAliveInModule();

private:
    class CInner final : public IUnknown {
    public:
        explicit CInner(CUnknown& object) : m_object(object) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** face) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;

    private:
        CUnknown& m_object;
    };

    CInner m_inner{*this};
    IUnknown* m_owner; // no reference: an outer object outlives its parts
    std::atomic<ULONG> m_references = 0;
};

// Adds interfaces to a CUnknown, with their IUnknown methods going to its owner.
template <class Base, class... Interfaces>
class Implements : public Base, public Interfaces... {
public:
    using Base::Base;

    STDMETHODIMP QueryInterface(REFIID iid, void** face) override
    {
        return this->GetOwner()->QueryInterface(iid, face);
    }

    STDMETHODIMP_(ULONG) AddRef() override { return this->GetOwner()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return this->GetOwner()->Release(); }
};

// Answers a query with one more reference on the interface.
template <class Interface>
HRESULT GetInterface(Interface* offered, void** face)
{
    if (!face)
        return E_POINTER;
    *face = com_ptr<Interface>(offered).detach();
    return S_OK;
}

// Adds one interface to a CUnknown, and answers the query for it.
template <class Base, class Interface, const IID& iid>
class Offers : public Implements<Base, Interface> {
public:
    using Implements<Base, Interface>::Implements;

    HRESULT NonDelegatingQueryInterface(REFIID wanted, void** face) override
    {
        if (wanted == iid)
            return GetInterface<Interface>(this, face);
        return Base::NonDelegatingQueryInterface(wanted, face);
    }
};

// Answers through an out-parameter that the caller may have left null.
template <class Value>
HRESULT answer(Value* out, const std::type_identity_t<Value>& value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Answers with a copy of the text that the caller frees with CoTaskMemFree.
HRESULT answerWithString(LPWSTR* out, const wchar_t* text);

// The body of a factory template's creation routine.
template <class Object>
CUnknown* createObject(IUnknown* outer, HRESULT* result)
{
    auto* const object = new (std::nothrow) Object(outer);
    if (!object)
        *result = E_OUTOFMEMORY;
    return object;
}

} // namespace tesmar
