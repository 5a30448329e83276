// IEnumPins and IEnumMediaTypes, which differ only in their item.
#pragma once

#include "lib/baseclasses/unknown.h"

namespace tesmar {

// The source keeps its list alive and has two members:
//   bool has(int index) const
//   Item* fetch(int index) const    an item for the caller to own; null when memory is short
template <class Interface, const IID& iid, class Item, class Source>
class CEnumerator final : public Offers<CUnknown, Interface, iid> {
public:
    static HRESULT create(const Source& source, Interface** enumerator, int position = 0)
    {
        if (!enumerator)
            return E_POINTER;
        *enumerator = com_ptr<Interface>(new (std::nothrow) CEnumerator(source, position)).detach();
        return *enumerator ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP Next(ULONG wanted, Item** items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        if (!fetched && wanted > 1)
            return E_INVALIDARG;

        ULONG count = 0;
        HRESULT result = S_OK;
        while (count < wanted && result == S_OK) {
            if (!m_source.has(m_position)) {
                result = S_FALSE;
            } else if (Item* const item = m_source.fetch(m_position)) {
                items[count++] = item;
                ++m_position;
            } else {
                // A caller that is told of a failure would not free what it has been given.
                result = count == 0 ? E_OUTOFMEMORY : S_FALSE;
            }
        }
        if (fetched)
            *fetched = count;
        return result;
    }

    STDMETHODIMP Skip(ULONG count) override
    {
        for (; count > 0; --count, ++m_position)
            if (!m_source.has(m_position))
                return S_FALSE;
        return S_OK;
    }

    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** copy) override { return create(m_source, copy, m_position); }

private:
    CEnumerator(Source source, int position) : m_source(std::move(source)), m_position(position) {}

    Source m_source;
    int m_position;
};

} // namespace tesmar
