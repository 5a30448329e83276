// The two properties that the filter reads from the camera driver.
#pragma once

#include "lib/libhelper/com_ptr.h"

#include <dshow.h>

#include <cstdint>

namespace tesmar {

inline constexpr DWORD kDevicePropCaps = 11;
inline constexpr DWORD kDevicePropPattern = 12;
inline constexpr int32_t kCapsGreenEqualise = 0x10;

// What travels to the driver, as both instance data and property data, and back.
struct tDevicePropertyBuffer {
    uint8_t before[24];
    int32_t value;
    uint8_t after[20];
};
static_assert(sizeof(tDevicePropertyBuffer) == 48);

// Both give the driver's result, and write their output only on success.
HRESULT queryKsProperty(REFGUID set, DWORD id, const com_ptr<IKsPropertySet>& driver,
                        tDevicePropertyBuffer& answer);
HRESULT getDeviceProperty(DWORD id, int32_t* value, const com_ptr<IKsPropertySet>& driver);

// The driver for the length of one streaming run. It never changes, so any thread may use it.
struct drovix_acc {
    explicit drovix_acc(IKsPropertySet* driver);

    com_ptr<IKsPropertySet> propertySet;
    int32_t caps = 0;
};

// The driver's value as it comes, or kNoDevicePattern.
int32_t readDevicePattern(const drovix_acc& device);

} // namespace tesmar
