#pragma once

#include "lib/libhelper/registry_helper.h"

#include <string>

namespace tesmar::test {

// An empty HKEY_CURRENT_USER for this process, so that tests may run side by side.
class private_registry {
public:
    private_registry() { RegOverridePredefKey(HKEY_CURRENT_USER, createUserKey(m_name.c_str()).get()); }

    ~private_registry()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
    }

private:
    std::wstring m_name = L"Software\\TesmarTest" + std::to_wstring(GetCurrentProcessId());
};

} // namespace tesmar::test
