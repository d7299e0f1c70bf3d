#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QString>
#include <QVector>

#include <cmath>

class PathShape;
class Shape;

// Maps a flat design onto the outside (convex) or inside (concave) of a cylinder under a beam
// that comes from one fixed source point, so that each design coordinate along the curved
// direction becomes an arc length on the surface; also gives the span the beam can reach.
class CylinderWarp
{
public:
    CylinderWarp(bool isGalvo, int axis, float diameter, bool convex, float mirrorDistance,
                 float fieldSize);

    // Centre, reachable extents and valid span of these shapes; answers spanFrom.
    float centreOnShapes(const QVector<Shape *> &shapes);
    // True when the shapes fit the valid span (or there are none); otherwise the span.
    bool prepareShapes(const QVector<Shape *> &shapes, float &from, float &to);
    Rect2 validRect(float bedWidth, float bedHeight) const;
    Point2 mapPoint(Point2 p) const;
    // Subdivides the path along the curved direction; every primitive becomes a line. False,
    // leaving the path as it was, when it would grow past maxPoints.
    bool warpShape(PathShape &path) const;
    // Warps every path of the list in place; other kinds are left alone. False, with the
    // reason in refusal, when a path was left unwarped because it would grow past maxPoints.
    bool build(const QVector<Shape *> &shapes);

    // The most points one warped path may have.
    long maxPoints = 1000000;
    QString refusal;

    bool isGalvo = false;
    int axis = 0;
    float radius = 0.0f;
    float mirrorDistance = 0.0f;
    float circumference = 0.0f;
    bool convex = true;
    float extentBefore = 0.0f;
    float extentAfter = 0.0f;
    float spanFrom = 0.0f;
    float spanTo = 0.0f;
    bool outOfSpan = false;
    Point2 sourceStart;
    Point2 origin;
    Point2 source;
    Point2 centre;
    Point2 referencePoint;
    float fieldSize = 0.0f;
    float stepScale = 2.0f;

private:
    float along(Point2 p) const { return axis == 0 ? p.x : p.y; }
    float across(Point2 p) const { return axis == 0 ? p.y : p.x; }
    Point2 make(float alongValue, float acrossValue) const
    {
        return axis == 0 ? Point2(alongValue, acrossValue) : Point2(acrossValue, alongValue);
    }
    float stepAt(float x) const;
    // A cylinder of no size has no surface to map onto; a centre that is no number (the bounds
    // of damaged coordinates) would make every step the smallest one.
    bool usable() const
    {
        return radius > 0.0f && circumference > 0.0f && std::isfinite(centre.x) && std::isfinite(centre.y);
    }
};
