// The in-process server. This layer also defines the exports DllGetClassObject and DllCanUnloadNow.
#pragma once

#include "lib/baseclasses/self_registration.h"
#include "lib/baseclasses/unknown.h"

#include <span>

namespace tesmar {

struct CFactoryTemplate {
    const wchar_t* name;
    const CLSID* clsid;
    // Gives an object without references, or null. It touches the result only to report a failure.
    CUnknown* (*create)(IUnknown* outer, HRESULT* result);
    void (*initialise)(BOOL loading, const CLSID* clsid); // may be null
    const tFilterSetup* setup;                            // null for a class that is no filter
};

// The classes that the module serves. The module defines it.
extern const std::span<const CFactoryTemplate> g_Templates;

BOOL DllEntryPoint(HINSTANCE module, DWORD reason);
HINSTANCE moduleHandle();

// Registers or unregisters every class and filter. The result is the first failure.
HRESULT AMovieDllRegisterServer2(BOOL registering);

} // namespace tesmar
