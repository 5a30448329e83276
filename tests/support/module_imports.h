#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tesmar::test {

struct tImport {
    std::string library;
    std::string function; // empty for an import by ordinal
    void** slot;
};

std::vector<tImport> importsOf(HMODULE module);

// Stands between a module and malloc, to count its allocations and to make one of them fail.
class heap_watch {
public:
    static constexpr int kNever = -1;

    explicit heap_watch(HMODULE module, int failingAllocation = kNever);
    ~heap_watch();
    heap_watch(const heap_watch&) = delete;
    heap_watch& operator=(const heap_watch&) = delete;

    static int allocations();

private:
    void** m_slot = nullptr;
    void* m_original = nullptr;
};

} // namespace tesmar::test
