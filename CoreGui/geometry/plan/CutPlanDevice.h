#pragma once

class DeviceProfile;

// What the cut planner asks of the machine it plans for. The program's protocol answers it;
// the defaults are those of a machine that supports nothing special.
class CutPlanDevice
{
public:
    virtual ~CutPlanDevice() = default;

    virtual bool IsGalvo() { return false; }
    // The device speaks streamed G-code.
    virtual bool ConsoleAvailable() { return false; }
    virtual bool SupportsMinPower() { return false; }
    virtual bool SupportsOverscan() { return false; }
    virtual bool SupportsFloodFill() { return true; }
    // Fires the single points of an image in Dot Mode; elsewhere they are only moves.
    virtual bool FiresImageDots() { return IsGalvo(); }
    // Leaves the outputs untouched when the device has no such settings.
    virtual bool GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                                       bool &convex)
    {
        (void)enabled;
        (void)axis;
        (void)diameter;
        (void)focus;
        (void)convex;
        return false;
    }
    // The device profile the planner reads settings from; null when there is none.
    virtual DeviceProfile *planProfile() { return nullptr; }
};
