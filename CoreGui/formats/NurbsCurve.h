#pragma once

#include "Point2.h"

#include <QPointF>
#include <QVector>

// One NURBS curve of a drawing file: exact conversion to cubic Beziers where the knots allow
// it, adaptive sampling into a polyline otherwise.
class NurbsCurve
{
public:
    // The knots the control points and the degree call for (control points + degree + 1), a
    // degree of 1 or more and positive weights; the other operations assume it.
    bool isUsable() const;
    // A cubic through the fit points (two or more after repeats are dropped), parameters by chord
    // length, its end derivatives along the given tangents or, without both, estimated from
    // the points; degree, knots and control points are set. False when no curve can be made.
    bool interpolate(const QVector<QPointF> &fitPoints, const QPointF *startTangent, const QPointF *endTangent);
    // Clamps both ends, sets start and range, fills missing weights and wraps a periodic curve.
    void prepare(bool periodicCurve);
    // Four points per cubic segment into bezierPoints; false when the knots or weights do not
    // allow an exact conversion.
    bool toBeziers();
    // Boehm's single knot insertion; false when no knot span holds x.
    bool insertKnot(double x);
    // The curve point at t in [0, 1).
    QPointF pointAt(double t) const;
    // The basis function N(i, d) at u, without recursion.
    double basis(int i, int d, double u) const;
    // Samples into polyline: 2n pieces for n control points, each split until it lies within
    // tolerance of the curve.
    void flatten(double tolerance, bool closed);
    // Appends the points between p0 and p1 (parameters t0 and t1), not p0 nor p1.
    void subdivide(const QPointF &p0, const QPointF &p1, double t0, double t1, double tolerance, int depth = 0);

    int degree = 0;
    bool periodic = false;
    double start = 0;
    double range = 0;
    QVector<QPointF> controlPoints;
    QVector<double> weights;
    QVector<double> knots;
    QVector<Point2> polyline;
    QVector<Point2> bezierPoints;

    // Subdivision stops at this depth whatever the distance.
    static constexpr int MaxDepth = 32;
    // ... and once the polyline holds this many points.
    static constexpr int MaxPolylinePoints = 1 << 16;
    // Larger curves are sampled: each knot insertion copies every control point.
    static constexpr int MaxExactControlPoints = 4096;
};

// Binary search of x in values[lo..hi] (ascending): the lowest index of a run equal to x, else
// the first index whose value is greater; lo when hi < lo.
int findKnotSpan(double x, const QVector<double> &values, int lo, int hi);
