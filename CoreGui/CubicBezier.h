#pragma once

#include "Point2.h"

#include <QVector>

#include <array>
#include <utility>

// A cubic Bezier: start, two control points, end. B(t) runs from p0 at t = 0 to p3 at t = 1.
struct CubicBezier
{
    constexpr CubicBezier() = default;
    constexpr CubicBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3)
        : p0(p0), p1(p1), p2(p2), p3(p3) {}

    Point2 p0, p1, p2, p3;
};

// Every function appends to the caller's vectors and never clears them.

Point2 CubicBezierPoint(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float t);
Point2 CubicBezierPoint(const CubicBezier &c, float t);
Point2 CubicBezierTangent(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float t);
// De Casteljau at t: p0, Q1, Q2, S, R1, R2, p3; the halves are (p0 Q1 Q2 S) and (S R1 R2 p3).
std::array<Point2, 7> SplitCubicBezier(const CubicBezier &c, float t);
std::pair<CubicBezier, CubicBezier> HalveCubicBezier(const CubicBezier &c);
// The piece from t0 to t1; runs backwards when t0 > t1.
CubicBezier SubCubicBezier(const CubicBezier &c, float t0, float t1);
// Appends the arc as cubic segments, four points each; returns the vector's size / 4.
int AppendArcBeziers(Point2 centre, float radius, float startAngle, float endAngle,
                     QVector<Point2> &points);

// Appends p0, the subdivision points and p3.
void FlattenCubicBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float tolerance,
                        QVector<Point2> &points);
void FlattenCubicBezierF(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                         const QPointF &p3, double tolerance, QVector<QPointF> &points);
float NearestBezierParameter(Point2 p, Point2 p0, Point2 p1, Point2 p2, Point2 p3);
bool IsFlatCubic(const CubicBezier &c, float toleranceSquared);

// Crossings of a and b with their parameters on a, which spans [ta, tb] of its parent curve.
bool IntersectBeziers(const CubicBezier &a, const CubicBezier &b, float tolerance,
                      QVector<Point2> &points, QVector<float> &params, float ta = 0.0f,
                      float tb = 1.0f);
// Each self-crossing is reported twice: with its parameter below and above 0.5.
bool SelfIntersectBezier(const CubicBezier &c, float tolerance, QVector<Point2> &points,
                         QVector<float> &params);
// Crossings of the line through p and q with the curve.
bool IntersectLineBezier(Point2 p, Point2 q, const CubicBezier &c, QVector<Point2> &points,
                         QVector<float> &params);
bool SegmentCrossesBezier(Point2 p, Point2 q, const CubicBezier &c, QVector<Point2> &points,
                          QVector<float> &params);
// Real roots of a·t³ + b·t² + c·t + d in [0, 1], ascending, then -1 for each missing one.
std::array<float, 3> CubicRootsInUnitRange(float a, float b, float c, float d);

// Whether the cubic is a circular arc; writes its centre and radius when it is.
bool FitArcToCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                   QPointF &centre, double &radius);
bool FitArcToCubicFloat(Point2 p0, Point2 p1, Point2 p2, Point2 p3, Point2 &centre,
                        float &radius);
