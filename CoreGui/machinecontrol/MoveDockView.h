#pragma once

#include "Point2.h"

// What the jog panel reads from and shows in the Move dock, and the canvas's laser marker.
// Values in millimetres and millimetres per second; the dock converts from its display units.
class MoveDockView
{
public:
    virtual ~MoveDockView() = default;

    // distance as typed (signed); speed of the Z box with zAxis, else of the jog box; power
    // only while the fire-power box is shown and the Fire button is checked, else 0.
    virtual void jogParameters(float *distance, float *speed, float *power,
                               bool *fromAbsoluteZero, bool zAxis) = 0;
    virtual float jogSpeed() = 0;
    virtual bool isJogContinuous() = 0;
    virtual bool isFireChecked() = 0;
    virtual void setFireChecked(bool checked) = 0;
    // The Fire button is shown and checked.
    virtual bool isFiring() = 0;
    virtual float firePower() = 0; // percent
    virtual void moveTarget(float *x, float *y) = 0;
    virtual void setLaserPosition(float x, float y, float z, float u, bool copyToMoveBoxes) = 0;
    virtual void setLaserPositionXY(float x, float y, bool copyToMoveBoxes) = 0;
    // The laser marker on the canvas.
    virtual void setMarkerPosition(Point2 position) = 0;
    // A move the machine did not take (busy: it still works on the last one); a view without a
    // status line says nothing.
    virtual void sayMoveNotTaken(bool machineBusy) { (void)machineBusy; }
};
