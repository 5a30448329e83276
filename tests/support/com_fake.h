#pragma once

#include "lib/baseclasses/unknown.h"

namespace tesmar::test {

// The IUnknown of a test's object that has one interface.
template <class Interface, const IID& iid>
using CFake = Offers<CUnknown, Interface, iid>;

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
