/*
 * Measures a quad by its shoelace sum and turns the doubled area into a sampling scale.
 */
#include "QuadArea.h"

#include "Point2.h"

#include <algorithm>
#include <cmath>

namespace {

double shoelace(const Point2 *q)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Point2 &p = q[i], &n = q[(i + 1) % 4];
        sum += double(p.x) * n.y - double(n.x) * p.y;
    }
    return std::fabs(sum);
}

bool turnsAgree(const Point2 *q)
{
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const Point2 e0 = q[(i + 1) % 4] - q[i], e1 = q[(i + 2) % 4] - q[(i + 1) % 4];
        const double t = double(e0.x) * e1.y - double(e0.y) * e1.x;
        if (t > 0)
            ++positive;
        else if (t < 0)
            ++negative;
    }
    // Zero turns count for neither side, so collinear corners do not make a quad look folded.
    return positive == 0 || negative == 0;
}

} // namespace

double QuadArea::doubledArea(Point2 a, Point2 b, Point2 c, Point2 d)
{
    Point2 q[4] = {a, b, c, d};
    if (!turnsAgree(q))
        std::swap(q[0], q[1]);
    return shoelace(q);
}

double QuadArea::pixelScale(int w, int h, double area, double bw, double bh)
{
    if (!(area > 0.0) || !std::isfinite(area) || w <= 0 || h <= 0)
        return 0.0;
    if (area < 1e-6 * bw * bh || area < 1e-9)
        return 0.0;
    // The factor 2 matches the doubled area: a 100 x 50 source over a doubled area of 10000 gives
    // sqrt(10000 / 10000) = 1.
    return std::sqrt(2.0 * double(w) * double(h) / area);
}
