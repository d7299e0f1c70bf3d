#pragma once

#include "Point2.h"

#include <QThread>

class QImage;

// Fills every rowStep-th destination row of a four-corner warp by inverse bilinear sampling of
// the source; four of these share one destination, each writing only its own rows.
class WarpMap_Worker : public QThread
{
public:
    void run() override;

    // Solves p = q0 + a (q1 - q0) + b (q3 - q0) + a b (q0 - q1 + q2 - q3) for (a, b); false
    // when the point has no real solution. The root inside [0, 1] is preferred.
    static bool inverseBilinear(Point2 q0, Point2 q1, Point2 q2, Point2 q3, Point2 p, float &a,
                                float &b);

    QImage *source = nullptr;
    QImage *dest = nullptr;
    int firstRow = 0;
    int rowStep = 4;
    Point2 q0, q1, q2, q3;
};
