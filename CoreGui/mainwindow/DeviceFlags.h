#pragma once

#include "DeviceProfile.h"

// A device setting read as a flag: the fallback when there is no device or no such setting.
inline bool deviceBool(DeviceProfile *device, const char *key, bool fallback)
{
    bool v = fallback;
    if (device)
        device->GetBool(key, v);
    return v;
}
