#pragma once

#include <QList>
#include <QPair>

class DeviceProfile;
class QDockWidget;

// The visibility of the code-created docks, kept per device under their "DockState_" keys.
class DockVisibility
{
public:
    using Entry = QPair<const char *, QDockWidget *>; // key, dock (may be null)

    // The keys in their order: Move, Console, Laser Files, Variable Text, Shape Properties,
    // Camera, Art Browser, Cut Library.
    static const char *const keys[8];

    // Nothing without a device. A missing value leaves a dock as it is.
    static void store(DeviceProfile *device, const QList<Entry> &docks);
    static void restore(const DeviceProfile *device, const QList<Entry> &docks);
};
