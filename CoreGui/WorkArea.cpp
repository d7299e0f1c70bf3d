/*
 * Keeps the bed size the view scales to apart from the rectangle that clamp holds points in. Each
 * setter stores its values before it sends its event, so a handler already reads the new ones.
 */
#include "WorkArea.h"

#include "LaserEvent.h"

#include <algorithm>
#include <cmath>

WorkArea &WorkArea::instance()
{
    static WorkArea area;
    return area;
}

void WorkArea::setBedSize(Point2 size)
{
    bedWidth = size.x;
    bedHeight = size.y;
    LaserEvent event(LE_WorkAreaStored);
    DeliverLaserEvent(&event);
}

void WorkArea::setBedSizeSecondary(Point2 size)
{
    areaWidth = size.x;
    areaHeight = size.y;
    originX = 0;
    originY = 0;
    width = size.x;
    height = size.y;
    LaserEvent event(LE_WorkAreaReset);
    DeliverLaserEvent(&event);
}

Point2 WorkArea::clamp(Point2 p) const
{
    // Limits in double; a negative size clamps to the origin instead of inverting the range.
    const double minX = -originX, maxX = std::max(minX, double(width) - originX);
    // With originY 100 and height 400 the range is -100 to 300, so y = 350 becomes 300.
    const double minY = -originY, maxY = std::max(minY, double(height) - originY);
    return {float(std::min(maxX, std::max(minX, double(p.x)))),
            float(std::min(maxY, std::max(minY, double(p.y))))};
}

Point2 WorkArea::viewSize() const
{
    // NaN fails the comparison and infinity the finite test, so both give 1 too.
    auto side = [](float v) { return (v >= 1.0f && std::isfinite(v)) ? v : 1.0f; };
    return {side(bedWidth), side(bedHeight)};
}
