/*
 * Writes and removes two records about a filter, both keyed by its class ID: the COM class entry
 * in the registry, through which it can be created, and the filter mapper's entry, through which
 * graphs can find it. Both removals treat a missing entry as success.
 */
#include "lib/baseclasses/self_registration.h"

#include "lib/libhelper/com_ptr.h"
#include "lib/libhelper/registry_helper.h"

#include <array>

namespace tesmar {
namespace {

constexpr DWORD kLongestPath = 32768;

auto classKeyName(REFCLSID clsid)
{
    // The prefix is CLSID and a backslash, 6 characters. A GUID in braces takes 38 more and the
    // terminator one, so 45 of the 48 places are used.
    constexpr int kPrefixLength = 6;
    std::array<wchar_t, 48> name{L"CLSID\\"};
    StringFromGUID2(clsid, name.data() + kPrefixLength, static_cast<int>(name.size()) - kPrefixLength);
    return name;
}

HRESULT fromStatus(LSTATUS status)
{
    return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT allowingAbsence(HRESULT removal)
{
    return removal == fromStatus(ERROR_FILE_NOT_FOUND) ? S_OK : removal;
}

} // namespace

HRESULT registerFilter(const tFilterSetup& setup)
{
    // Declared before the mapper so that it is destroyed after it, once the mapper has been
    // released.
    const com_scope com(COINIT_APARTMENTTHREADED);
    com_ptr<IFilterMapper2> mapper;
    if (const HRESULT created = createInstance(CLSID_FilterMapper2, mapper); FAILED(created))
        return created;

    REGFILTER2 record{};
    // Version 1 of the record is the form that describes its pins by REGFILTERPINS.
    record.dwVersion = 1;
    record.dwMerit = setup.merit;
    record.cPins = setup.pinCount;
    record.rgPins = setup.pins;
    // The result is ignored, because on a first registration there is nothing to remove.
    mapper->UnregisterFilter(nullptr, nullptr, *setup.clsid);
    return mapper->RegisterFilter(*setup.clsid, setup.name, nullptr, nullptr, nullptr, &record);
}

HRESULT unregisterFilter(const tFilterSetup& setup)
{
    const com_scope com(COINIT_APARTMENTTHREADED);
    com_ptr<IFilterMapper2> mapper;
    if (const HRESULT created = createInstance(CLSID_FilterMapper2, mapper); FAILED(created))
        return created;
    return allowingAbsence(mapper->UnregisterFilter(nullptr, nullptr, *setup.clsid));
}

HRESULT registerClass(REFCLSID clsid, const wchar_t* name, HMODULE server)
{
    const std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[kLongestPath]);
    if (!path)
        return E_OUTOFMEMORY;
    if (GetModuleFileNameW(server, path.get(), kLongestPath) == 0)
        return HRESULT_FROM_WIN32(GetLastError());

    reg_key classKey;
    reg_key serverKey;
    // Each step runs only if those before it succeeded, so the first error is the one returned. A
    // null value name stands for the key's default value.
    LSTATUS status = classKey.create(HKEY_CLASSES_ROOT, classKeyName(clsid).data());
    if (status == ERROR_SUCCESS)
        status = writeString(classKey, nullptr, name);
    if (status == ERROR_SUCCESS)
        status = serverKey.create(classKey.get(), L"InprocServer32");
    if (status == ERROR_SUCCESS)
        status = writeString(serverKey, nullptr, path.get());
    if (status == ERROR_SUCCESS)
        status = writeString(serverKey, L"ThreadingModel", L"Both");
    return fromStatus(status);
}

HRESULT unregisterClass(REFCLSID clsid)
{
    // The whole tree goes, so the InprocServer32 key needs no call of its own.
    return allowingAbsence(fromStatus(RegDeleteTreeW(HKEY_CLASSES_ROOT, classKeyName(clsid).data())));
}

} // namespace tesmar
