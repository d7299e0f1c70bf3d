#pragma once

#include "Point2.h"

// The active machine's bed: its size as the canvas reads it and the rectangle move targets
// are clamped to. GUI thread only.
class WorkArea
{
public:
    static WorkArea &instance();

    // Sends LE_WorkAreaStored.
    void setBedSize(Point2 size);
    // Resets the clamp rectangle to [0, size]; sends LE_WorkAreaReset.
    void setBedSizeSecondary(Point2 size);
    Point2 clamp(Point2 p) const;
    // The bed as the canvas scales to it: a side below 1 mm (no device) counts as 1 mm, so
    // the view never divides by zero.
    Point2 viewSize() const;

    double originX = 0;
    double originY = 0;
    float width = 0;
    float height = 0;
    float bedWidth = 0;
    float bedHeight = 0;
    float areaWidth = 0;
    float areaHeight = 0;
};
