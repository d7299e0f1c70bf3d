#pragma once

#include "Point2.h"

// What the arrangement commands need of the machine to move the laser instead of the shapes:
// read its position and send it somewhere. The jog panel implements it for the active device.
class LaserPositioner
{
public:
    virtual ~LaserPositioner() = default;
    // False when no device answers; else the position, also shown in the Move dock.
    virtual bool fetchLaserPosition(float &x, float &y, float &z, float &u) = 0;
    virtual void moveLaserTo(Point2 target) = 0;
};
