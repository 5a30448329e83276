#pragma once

#include "lib/baseclasses/unknown.h"

namespace tesmar::test {

// The IUnknown of a test's object that has one interface.
template <class Interface, const IID& iid>
class CFake : public Implements<CUnknown, Interface> {
public:
    HRESULT NonDelegatingQueryInterface(REFIID wanted, void** face) override
    {
        return wanted == iid ? GetInterface<Interface>(this, face)
                             : CUnknown::NonDelegatingQueryInterface(wanted, face);
    }
};

template <class Object, class... Arguments>
com_ptr<Object> make(Arguments&&... arguments)
{
    return com_ptr<Object>(new Object(std::forward<Arguments>(arguments)...));
}

inline ULONG referencesOn(IUnknown& object)
{
    object.AddRef();
    return object.Release();
}

} // namespace tesmar::test
