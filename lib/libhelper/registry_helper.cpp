/*
 * Opens, creates, copies and closes registry keys, and reads and writes their values. A reg_key
 * closes its old handle before it asks for another, so it is empty after a failed open or create.
 * The helpers for the current user's keys rely on this: they drop the status and return the key,
 * which the caller tests.
 */
#include "lib/libhelper/registry_helper.h"

#include "lib/libhelper/diagnostics.h"

#include <cwchar>

namespace tesmar {

reg_key& reg_key::operator=(const reg_key& other)
{
    // Self-assignment would otherwise close the very handle that is to be duplicated.
    if (this != &other) {
        // This also nulls the handle, so the key ends up empty if the duplication fails and leaves
        // its target alone.
        closeKey();
        duplicateKey(other.m_handle, m_handle);
    }
    return *this;
}

void reg_key::closeKey()
{
    if (m_handle)
        RegCloseKey(std::exchange(m_handle, nullptr));
}

LSTATUS reg_key::open(HKEY parent, const wchar_t* subkey, REGSAM access)
{
    closeKey();
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, subkey, 0, access, &handle);
    if (status == ERROR_SUCCESS)
        m_handle = handle;
    return status;
}

LSTATUS reg_key::create(HKEY parent, const wchar_t* subkey)
{
    closeKey();
    HKEY handle = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(parent, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS)
        m_handle = handle;
    return status;
}

reg_key openUserKey(const wchar_t* subkey, REGSAM access)
{
    reg_key key;
    key.open(HKEY_CURRENT_USER, subkey, access);
    return key;
}

reg_key createUserKey(const wchar_t* subkey)
{
    reg_key key;
    key.create(HKEY_CURRENT_USER, subkey);
    return key;
}

LSTATUS readDword(const reg_key& key, const wchar_t* name, uint32_t& value)
{
    DWORD type = REG_NONE;
    DWORD size = sizeof value;
    const LSTATUS status =
        RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status != ERROR_SUCCESS)
        return status;
    // The type has to be checked as well: a REG_SZ of one character and its terminator also fills
    // four bytes, and is read without an error.
    return type == REG_DWORD && size <= sizeof value ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

LSTATUS writeDword(const reg_key& key, const wchar_t* name, uint32_t value)
{
    return RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LSTATUS writeString(const reg_key& key, const wchar_t* name, const wchar_t* text)
{
    // In bytes, with the terminator: two characters give (2 + 1) * 2 = 6.
    const auto size = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

void duplicateKey(HKEY source, HKEY& target)
{
    // INVALID_HANDLE_VALUE equals the pudo handle of the current process, which DuplicateHandle
    // would accept and turn into a process handle.
    if (!source || source == INVALID_HANDLE_VALUE) {
        target = nullptr;
        return;
    }
    HANDLE duplicate = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &duplicate, 0, TRUE,
                        DUPLICATE_SAME_ACCESS))
        target = static_cast<HKEY>(duplicate);
    else
        reportFailedCheck("dup_res != 0", "registry_helper", 219);
}

} // namespace tesmar
