#pragma once

#include "DiscoveredDevice.h"

class DeviceProfile;

// Turning a controller the discovery found into the start of a new device profile.

// A new profile (owned by the caller) from the find, with the given GUID.
DeviceProfile *profileFromFind(const DiscoveredDevice &find, const QString &guid);
// Whether the find may be an X-Carve or a Shapeoko (GRBL CNC machines that also take a laser).
bool mayBeCncMachine(const DiscoveredDevice &find);
// The "Use Laser" and "Use CNC" console macros for such a machine.
void addCncMacros(DeviceProfile &profile, const DiscoveredDevice &find);
// The per-minute display units of the same distance unit (0 to 1, 2 to 3, 4 to 5).
int perMinuteUnits(int units);
