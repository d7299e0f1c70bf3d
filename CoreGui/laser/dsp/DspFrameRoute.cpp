/*
 * Plans the path for tracing a job's frame: dspFrameOffset gives the shift for the start mode,
 * dspFrameRoute applies it and orders the points, and dspFrameTravel measures the resulting route.
 */
#include "DspFrameRoute.h"

#include "JobParameters.h"

#include <cmath>

Point2 dspFrameOffset(const JobParameters &params, const Point2 &head, const Point2 &userOrigin)
{
    const Point2 originPoint(params.startX, params.startY);
    switch (params.originMode) {
    case 0: return head - originPoint;
    case 1: return userOrigin - originPoint;
    default: return Point2(0.0f, 0.0f);
    }
}

QVector<Point2> dspFrameRoute(const QVector<Point2> &outline, const Point2 &offset,
                              const Point2 &head)
{
    QVector<Point2> route;
    if (outline.isEmpty())
        return route;
    int start = 0;
    double best = -1.0;
    for (int i = 0; i < outline.size(); ++i) {
        const Point2 p = outline.at(i) + offset;
        const double d = std::hypot(double(p.x - head.x), double(p.y - head.y));
        // The negative start value marks that no point has been measured yet.
        if (best < 0.0 || d < best) {
            best = d;
            start = i;
        }
    }
    route.reserve(outline.size() + 1);
    // The inclusive bound repeats the starting point: four points starting at index 2 come out as
    // 2, 3, 0, 1, 2.
    for (int k = 0; k <= outline.size(); ++k)
        route.append(outline.at((start + k) % outline.size()) + offset);
    return route;
}

double dspFrameTravel(const QVector<Point2> &route, const Point2 &head)
{
    double travel = 0.0;
    Point2 at = head;
    for (const Point2 &p : route) {
        travel += std::hypot(double(p.x - at.x), double(p.y - at.y));
        at = p;
    }
    // For an empty route the position is still the head, so the travel is 0.
    return travel + std::hypot(double(head.x - at.x), double(head.y - at.y));
}
