// The DLL: the classes that it serves, what it tells the filter mapper, and its entry points.
#include "filter/TesmarTransform.h"
#include "filter/property_page.h"
#include "lib/baseclasses/com_server.h"

#include <olectl.h>

namespace tesmar {
namespace {

// The null subtype leaves the registered type open to any video. The narrowing to Bayer input
// happens later, in CheckInputType().
constexpr REGPINTYPES kPinType{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};

constexpr REGFILTERPINS videoPin(const wchar_t* name, PIN_DIRECTION direction, const wchar_t* connectsTo)
{
    // REGFILTERPINS wants a mutable name, but these names are string literals, so nothing may
    // write through the pointer.
    return {.strName = const_cast<wchar_t*>(name),
            .bRendered = FALSE,
            .bOutput = direction == PINDIR_OUTPUT,
            .bZero = FALSE,
            .bMany = FALSE,
            .clsConnectsToFilter = &GUID_NULL,
            .strConnectsToPin = connectsTo,
            .nMediaTypes = 1,
            .lpMediaType = &kPinType};
}

constexpr REGFILTERPINS kFilterPins[] = {videoPin(L"Input", PINDIR_INPUT, L"Output"),
                                         videoPin(L"Output", PINDIR_OUTPUT, L"Input")};

// At MERIT_NORMAL the graph builder may try this filter by itself when it connects pins, not only
// when an application adds it.
constexpr tFilterSetup kFilterSetup{&CLSID_TesmarTransform, L"TesmarTransform", MERIT_NORMAL,
                                    std::size(kFilterPins), kFilterPins};

// The property page has no filter setup, because it is a plain COM class and not a filter for the
// mapper to list.
constexpr CFactoryTemplate kTemplates[] = {
    {L"TesmarTransform", &CLSID_TesmarTransform, CTesmarTransform::CreateInstance, nullptr, &kFilterSetup},
    {L"TesmarTransform PropertyPage", &CLSID_TesmarPropertyPage, CTesmarPropertyPage::CreateInstance, nullptr,
     nullptr},
};

} // namespace

// The span only refers to kTemplates, which lives as long as the module. constinit has it ready
// before any dynamic initialiser runs.
constinit const std::span<const CFactoryTemplate> g_Templates = kTemplates;

} // namespace tesmar

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/)
{
    return tesmar::DllEntryPoint(module, reason);
}

STDAPI DllRegisterServer()
{
    return tesmar::AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer()
{
    return tesmar::AMovieDllRegisterServer2(FALSE);
}
