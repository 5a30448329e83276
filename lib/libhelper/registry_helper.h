// Registry keys and values. The functions that give a result give a Win32 error code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace tesmar {

// Owns one open key, or none. A copy owns a duplicate of the handle.
class reg_key {
public:
    reg_key() = default;
    reg_key(const reg_key& other) { *this = other; }
    reg_key(reg_key&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    reg_key& operator=(const reg_key& other);
    ~reg_key() { closeKey(); }

    HKEY get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    void closeKey();
    LSTATUS open(HKEY parent, const wchar_t* subkey, REGSAM access);
    LSTATUS create(HKEY parent, const wchar_t* subkey);

private:
    HKEY m_handle = nullptr;
};

// Subkeys of HKEY_CURRENT_USER. The result is empty on failure.
reg_key openUserKey(const wchar_t* subkey, REGSAM access);
reg_key createUserKey(const wchar_t* subkey);

// The value means something only when the result is ERROR_SUCCESS.
LSTATUS readDword(const reg_key& key, const wchar_t* name, uint32_t& value);

LSTATUS writeDword(const reg_key& key, const wchar_t* name, uint32_t value);
LSTATUS writeString(const reg_key& key, const wchar_t* name, const wchar_t* text);

// A failure is reported as a diagnostic and leaves the target as it was.
void duplicateKey(HKEY source, HKEY& target);

} // namespace tesmar
