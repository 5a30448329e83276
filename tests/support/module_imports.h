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

// Puts a function of the test's in place of one that a module imports, for as long as it lives.
class import_patch {
public:
    import_patch(HMODULE module, const char* function, void* replacement);
    ~import_patch();
    import_patch(const import_patch&) = delete;
    import_patch& operator=(const import_patch&) = delete;

private:
    void** m_slot;
    void* m_original;
};

// Stands between a module and malloc, to count its allocations and to make one of them fail.
class heap_watch {
public:
    static constexpr int kNever = -1;

    explicit heap_watch(HMODULE module, int failingAllocation = kNever);

    static int allocations();

private:
    const import_patch m_malloc;
};

} // namespace tesmar::test
