/*
 * Reads 32-bit values from the camera driver through IKsPropertySet. Each read goes through one
 * query that exchanges a fixed-size buffer, and the value is then picked out of it. A failed query
 * leaves the caller's variable alone, so the callers here preset it with their fallback.
 */
#include "filter/device_access.h"

#include "filter/interfaces.h"
#include "filter/patterns.h"

namespace tesmar {

HRESULT queryKsProperty(REFGUID set, DWORD id, const com_ptr<IKsPropertySet>& driver,
                        tDevicePropertyBuffer& answer)
{
    if (!driver)
        return E_POINTER;
    tDevicePropertyBuffer buffer{};
    DWORD returned = 0;
    // A local buffer takes the reply, so a driver that fails after writing part of it cannot
    // disturb answer.
    const HRESULT result = driver->Get(set, id, &buffer, sizeof buffer, &buffer, sizeof buffer, &returned);
    if (SUCCEEDED(result))
        answer = buffer;
    return result;
}

HRESULT getDeviceProperty(DWORD id, int32_t* value, const com_ptr<IKsPropertySet>& driver)
{
    tDevicePropertyBuffer answer{};
    const HRESULT result = queryKsProperty(kDevicePropertySet, id, driver, answer);
    if (SUCCEEDED(result))
        *value = answer.value;
    return result;
}

drovix_acc::drovix_acc(IKsPropertySet* driver) : propertySet(driver)
{
    // The result is dropped on purpose: without a driver or an answer, caps stays 0.
    getDeviceProperty(kDevicePropCaps, &caps, propertySet);
}

int32_t readDevicePattern(const drovix_acc& device)
{
    int32_t pattern = kNoDevicePattern;
    getDeviceProperty(kDevicePropPattern, &pattern, device.propertySet);
    return pattern;
}

} // namespace tesmar
