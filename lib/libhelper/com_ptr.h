// Holders for what COM hands out.
#pragma once

#include <objbase.h>
#include <oleauto.h>

#include <memory>
#include <utility>

namespace tesmar {

template <class Interface>
void releaseInterface(Interface*& pointer)
{
    if (Interface* const held = std::exchange(pointer, nullptr))
        held->Release();
}

// One reference on an interface.
template <class Interface>
class com_ptr {
public:
    com_ptr() = default;

    // Adds a reference of its own.
    explicit com_ptr(Interface* shared) : m_pointer(shared)
    {
        if (m_pointer)
            m_pointer->AddRef();
    }

    com_ptr(const com_ptr& other) : com_ptr(other.m_pointer) {}
    com_ptr(com_ptr&& other) noexcept : m_pointer(other.detach()) {}
    ~com_ptr() { reset(); }

    com_ptr& operator=(com_ptr other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    Interface& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    bool operator==(const com_ptr&) const = default;

    void reset() { releaseInterface(m_pointer); }
    [[nodiscard]] Interface* detach() { return std::exchange(m_pointer, nullptr); }

    // For an out-parameter, whose reference it then owns.
    Interface** put()
    {
        reset();
        return &m_pointer;
    }

    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    Interface* m_pointer = nullptr;
};

// Empty when there is no object or it lacks the interface.
template <class Interface>
com_ptr<Interface> queryInterface(IUnknown* object, REFIID iid = __uuidof(Interface))
{
    com_ptr<Interface> face;
    if (object && FAILED(object->QueryInterface(iid, face.putVoid())))
        (void)face.detach();
    return face;
}

template <class Interface>
HRESULT createInstance(REFCLSID clsid, com_ptr<Interface>& object, IUnknown* outer = nullptr)
{
    return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.putVoid());
}

// COM on this thread, for the length of a scope. A thread that is in another apartment stays there.
class com_scope {
public:
    explicit com_scope(COINIT apartment) : m_entered(SUCCEEDED(CoInitializeEx(nullptr, apartment))) {}
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;

    ~com_scope()
    {
        if (m_entered)
            CoUninitialize();
    }

private:
    bool m_entered;
};

struct task_memory_deleter {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

template <class Type>
using task_memory_ptr = std::unique_ptr<Type, task_memory_deleter>;

struct bstr_deleter {
    void operator()(BSTR text) const { SysFreeString(text); }
};

using bstr_ptr = std::unique_ptr<OLECHAR, bstr_deleter>;

} // namespace tesmar
