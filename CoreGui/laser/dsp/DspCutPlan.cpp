/*
 * Derives a path's bounding rectangle from its vertices.
 */
#include "DspCutPlan.h"

#include <algorithm>

void DspCutPath::updateBounds()
{
    if (vertices.isEmpty()) {
        bounds = QRectF();
        return;
    }
    // Starting from the first vertex keeps (0, 0) out of bounds the path never reaches.
    float x0 = vertices.front().x, x1 = x0, y0 = vertices.front().y, y1 = y0;
    for (const DspCutVertex& v : vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    bounds = QRectF(x0, y0, x1 - x0, y1 - y0);
}
