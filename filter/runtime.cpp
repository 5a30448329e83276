// All that the DLL needs of a C++ run-time library.
//
// The toolchain's own allocation functions throw, and so bring its exception and thread support with
// them. Those install a vectored handler in the host, and at every load take a TLS slot, handles and
// memory that they never give back; a host that loads the filter for each capture would run out of slots.
// So the DLL is built without exceptions, which also means that none can cross a COM boundary.
#include <cstdlib>
#include <new>

const std::nothrow_t std::nothrow{};

void* operator new(size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return std::malloc(size);
}

void* operator new[](size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return std::malloc(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t /*size*/) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, size_t /*size*/) noexcept
{
    std::free(memory);
}
