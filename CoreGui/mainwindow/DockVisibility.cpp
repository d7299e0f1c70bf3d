/*
 * Copies the shown state of docks to and from a device profile, one boolean per key.
 */
#include "DockVisibility.h"

#include "DeviceProfile.h"

#include <QDockWidget>

const char *const DockVisibility::keys[8] = {
    "DockState_Move",           "DockState_Console", "DockState_LaserFiles", "DockState_VariableText",
    "DockState_ShapeProperties", "DockState_Camera",  "DockState_ArtBrowser", "DockState_CutLibrary",
};

void DockVisibility::store(DeviceProfile *device, const QList<Entry> &docks)
{
    if (!device)
        return;
    // isVisible() is also false for a dock whose window is hidden, so what is stored depends on
    // the window being on screen.
    for (const Entry &e : docks)
        if (e.second)
            device->SetBool(e.first, e.second->isVisible());
}

void DockVisibility::restore(const DeviceProfile *device, const QList<Entry> &docks)
{
    if (!device)
        return;
    for (const Entry &e : docks) {
        if (!e.second)
            continue;
        // Preset to the current state, so only a differing stored value moves the dock.
        bool visible = e.second->isVisible();
        if (device->GetBool(e.first, visible) && visible != e.second->isVisible())
            e.second->setVisible(visible);
    }
}
