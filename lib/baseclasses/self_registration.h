// What a module writes about itself into the registry and the filter mapper.
#pragma once

#include <dshow.h>

namespace tesmar {

struct tFilterSetup {
    const CLSID* clsid;
    const wchar_t* name;
    DWORD merit;
    UINT pinCount;
    const REGFILTERPINS* pins;
};

// Registering replaces an earlier record. Removing what was never registered succeeds.
HRESULT registerFilter(const tFilterSetup& setup);
HRESULT unregisterFilter(const tFilterSetup& setup);

HRESULT registerClass(REFCLSID clsid, const wchar_t* name, HMODULE server);
HRESULT unregisterClass(REFCLSID clsid);

} // namespace tesmar
