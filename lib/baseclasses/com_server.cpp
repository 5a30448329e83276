/*
 * Serves the classes in g_Templates to COM. DllGetClassObject finds the template for a class and
 * wraps it in a CClassFactory, whose CreateInstance calls the template's create function. The same
 * list drives registration and the initialise hooks. DllCanUnloadNow weighs the server locks and
 * the live objects.
 */
#include "lib/baseclasses/com_server.h"

namespace tesmar {
namespace {

HINSTANCE g_module = nullptr;
std::atomic<long> g_serverLocks = 0;

class CClassFactory final : public Offers<CUnknown, IClassFactory, IID_IClassFactory> {
public:
    explicit CClassFactory(const CFactoryTemplate& served) : m_template(served) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** face) override
    {
        if (!face)
            return E_POINTER;
        *face = nullptr;
        // Any other interface would count on the outer object, which could then never release this one.
        if (outer && iid != IID_IUnknown)
            return E_NOINTERFACE;

        // Stays S_OK unless create reports a failure, which can come with an object or with null.
        HRESULT result = S_OK;
        CUnknown* const object = m_template.create(outer, &result);
        if (!object)
            return FAILED(result) ? result : E_OUTOFMEMORY;
        // The object starts without references, so this one keeps it alive through QueryInterface.
        // If create or the query failed, letting go of it destroys the object.
        const com_ptr<IUnknown> inner(object->GetInner());
        return FAILED(result) ? result : inner->QueryInterface(iid, face);
    }

    STDMETHODIMP LockServer(BOOL lock) override
    {
        // Each TRUE needs its FALSE, or the count stays above zero and the module is never free to
        // unload.
        g_serverLocks += lock ? 1 : -1;
        return S_OK;
    }

private:
    const CFactoryTemplate& m_template;
};

// Takes every template through the step, whatever fails.
HRESULT forEachTemplate(auto step)
{
    HRESULT firstFailure = S_OK;
    for (const CFactoryTemplate& served : g_Templates)
        if (const HRESULT result = step(served); FAILED(result) && SUCCEEDED(firstFailure))
            firstFailure = result;
    return firstFailure;
}

HRESULT registerAll()
{
    const HRESULT classes = forEachTemplate(
        [](const auto& served) { return registerClass(*served.clsid, served.name, g_module); });
    // The mapper must not offer a filter that cannot be created.
    if (FAILED(classes))
        return classes;
    return forEachTemplate(
        [](const auto& served) { return served.setup ? registerFilter(*served.setup) : S_OK; });
}

// The reverse of registerAll: filters leave the mapper before their classes go. A failure in the
// first pass does not skip the second, but it is the one reported.
HRESULT unregisterAll()
{
    const HRESULT filters = forEachTemplate(
        [](const auto& served) { return served.setup ? unregisterFilter(*served.setup) : S_OK; });
    const HRESULT classes =
        forEachTemplate([](const auto& served) { return unregisterClass(*served.clsid); });
    return FAILED(filters) ? filters : classes;
}

} // namespace

BOOL DllEntryPoint(HINSTANCE module, DWORD reason)
{
    if (reason != DLL_PROCESS_ATTACH && reason != DLL_PROCESS_DETACH)
        return TRUE;
    // Set before the hooks run, so that they can already ask for moduleHandle.
    g_module = module;
    for (const CFactoryTemplate& served : g_Templates)
        if (served.initialise)
            served.initialise(reason == DLL_PROCESS_ATTACH, served.clsid);
    return TRUE;
}

HINSTANCE moduleHandle()
{
    return g_module;
}

HRESULT AMovieDllRegisterServer2(BOOL registering)
{
    return registering ? registerAll() : unregisterAll();
}

} // namespace tesmar

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** face)
{
    using namespace tesmar;
    if (!face)
        return E_POINTER;
    *face = nullptr;
    for (const CFactoryTemplate& served : g_Templates) {
        if (*served.clsid == clsid) {
            // The query adds the caller's reference; if it fails, the factory goes with this
            // pointer.
            const com_ptr<IClassFactory> factory(new (std::nothrow) CClassFactory(served));
            return factory ? factory->QueryInterface(iid, face) : E_OUTOFMEMORY;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow()
{
    return tesmar::g_serverLocks > 0 || tesmar::CUnknown::anyAliveInModule() ? S_FALSE : S_OK;
}
