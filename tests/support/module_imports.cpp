/*
 * Lists the functions that a loaded module imports and redirects single ones by overwriting their
 * address in its import table. import_patch keeps the old address and puts it back when destroyed.
 * heap_watch builds on it to count the module's calls of malloc and make a chosen one fail. Its
 * counters are global, so one watch can be active at a time.
 */
#include "tests/support/module_imports.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace tesmar::test {
namespace {

std::atomic<int> g_allocations;
int g_failingAllocation;

void* watchedMalloc(size_t size)
{
    // Counts from zero: with 2 the third call fails, and those after it succeed again. A negative
    // number lets them all through.
    return g_allocations++ == g_failingAllocation ? nullptr : std::malloc(size);
}

// Starts the count afresh, before the module can reach the watch.
void* freshWatchedMalloc(int failingAllocation)
{
    g_allocations = 0;
    g_failingAllocation = failingAllocation;
    return reinterpret_cast<void*>(watchedMalloc);
}

void* patch(void** slot, void* function)
{
    DWORD protection = 0;
    // Import tables may lie in read-only pages, where the write below would fault.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    return std::exchange(*slot, function);
}

template <class Record>
Record* at(HMODULE module, size_t offset)
{
    return reinterpret_cast<Record*>(reinterpret_cast<BYTE*>(module) + offset);
}

void** importSlot(HMODULE module, const std::string& function)
{
    // Takes the first match, whichever library it belongs to. Imports by ordinal have an empty
    // name here.
    for (const tImport& import : importsOf(module))
        if (import.function == function)
            return import.slot;
    throw std::runtime_error("the module does not import " + function);
}

} // namespace

std::vector<tImport> importsOf(HMODULE module)
{
    const auto* const headers =
        at<IMAGE_NT_HEADERS>(module, static_cast<size_t>(at<IMAGE_DOS_HEADER>(module, 0)->e_lfanew));
    const DWORD directory =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;

    std::vector<tImport> imports;
    // An entry whose Name is 0 ends the list.
    for (auto* library = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory); library->Name != 0; ++library) {
        // The loader has replaced the entries of FirstThunk with addresses, while
        // OriginalFirstThunk still leads to the names. The two run in parallel, so name and slot
        // advance together.
        void** slot = at<void*>(module, library->FirstThunk);
        for (auto* name = at<ULONG_PTR>(module, library->OriginalFirstThunk); *name != 0; ++name, ++slot) {
            const char* const function = IMAGE_SNAP_BY_ORDINAL(*name)
                                             ? ""
                                             : at<char>(module, *name + offsetof(IMAGE_IMPORT_BY_NAME, Name));
            imports.push_back({at<char>(module, library->Name), function, slot});
        }
    }
    return imports;
}

// m_slot must be declared before m_original, whose initialiser already uses it.
import_patch::import_patch(HMODULE module, const char* function, void* replacement)
    : m_slot(importSlot(module, function)), m_original(patch(m_slot, replacement))
{
}

// The module must still be loaded here. Patches of the same slot must be undone in reverse order,
// or a replaced address comes back.
import_patch::~import_patch()
{
    patch(m_slot, m_original);
}

heap_watch::heap_watch(HMODULE module, int failingAllocation)
    : m_malloc(module, "malloc", freshWatchedMalloc(failingAllocation))
{
}

int heap_watch::allocations()
{
    return g_allocations;
}

} // namespace tesmar::test
