/*
 * Loads the transform's DLL and creates its objects through the exported entry points, so no
 * registration is needed. create obtains a class factory from getClassObject and has it make the
 * object. Objects from the DLL must be released before the loaded_server goes, since unloading
 * takes their code away. Two helpers find a filter's pin and view a sample's bytes.
 */
#pragma once

#include "lib/libhelper/com_ptr.h"

#include <dshow.h>

#include <span>
#include <stdexcept>

namespace tesmar::test {

// The DLL beside this program, used as COM would use it but without being registered.
class loaded_server {
public:
    loaded_server() : m_module(LoadLibraryW(L"TesmarTransform.dll"))
    {
        if (!m_module)
            throw std::runtime_error("cannot load TesmarTransform.dll");
    }

    ~loaded_server() { FreeLibrary(m_module); }
    loaded_server(const loaded_server&) = delete;
    loaded_server& operator=(const loaded_server&) = delete;

    HMODULE module() const { return m_module; }

    // The signature called is made up from the argument types, so these must match the export
    // exactly. Arguments go by value, which is why getClassObject passes the addresses of its
    // GUIDs. The name must be one that the DLL exports.
    template <class... Arguments>
    HRESULT call(const char* name, Arguments... arguments) const
    {
        auto* const entry = reinterpret_cast<void*>(GetProcAddress(m_module, name));
        return reinterpret_cast<HRESULT(STDAPICALLTYPE*)(Arguments...)>(entry)(arguments...);
    }

    HRESULT canUnloadNow() const { return call("DllCanUnloadNow"); }

    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** face) const
    {
        return call("DllGetClassObject", &clsid, &iid, face);
    }

    template <class Interface>
    com_ptr<Interface> create(REFCLSID clsid, IUnknown* outer = nullptr) const
    {
        com_ptr<IClassFactory> factory;
        com_ptr<Interface> object;
        // The factory is used only if the first call succeeded.
        if (FAILED(getClassObject(clsid, IID_IClassFactory, factory.putVoid())) ||
            FAILED(factory->CreateInstance(outer, __uuidof(Interface), object.putVoid())))
            throw std::runtime_error("the DLL cannot create the object");
        return object;
    }

private:
    HMODULE m_module;
};

inline com_ptr<IPin> pinOf(IBaseFilter& filter, const wchar_t* id)
{
    com_ptr<IPin> pin;
    if (FAILED(filter.FindPin(id, pin.put())))
        throw std::runtime_error("the filter has no such pin");
    return pin;
}

// Covers the bytes in use, not the whole buffer, and is valid only while the sample is held.
inline std::span<uint8_t> dataOf(IMediaSample& sample)
{
    BYTE* data = nullptr;
    sample.GetPointer(&data);
    return {data, static_cast<size_t>(sample.GetActualDataLength())};
}

} // namespace tesmar::test
