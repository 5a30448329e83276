#pragma once

#include "lib/libhelper/com_ptr.h"

#include <dshow.h>

namespace tesmar {

// Looks depth first, through input pins in the order of EnumPins, for the first filter upstream that has
// IKsPropertySet. The starting filter is not asked. Without a find the holder is left empty.
bool findUpstreamPropertySet(IBaseFilter* filter, com_ptr<IKsPropertySet>& found);

} // namespace tesmar
