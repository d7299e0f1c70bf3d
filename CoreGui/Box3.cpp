/*
 * Grows a box just enough to take in a point.
 */
#include "Box3.h"

#include <algorithm>

void Box3::include(Point3 p)
{
    if (x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height && z <= p.z
        && p.z <= z + depth)
        return;
    // Taken before the corner moves, as the sizes are measured from it.
    const float right = x + width, top = y + height, back = z + depth;
    x = std::min(x, p.x);
    y = std::min(y, p.y);
    z = std::min(z, p.z);
    width = std::max(p.x, right) - x;
    height = std::max(p.y, top) - y;
    depth = std::max(p.z, back) - z;
}
