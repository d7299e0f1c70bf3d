#pragma once

#include "Point2.h"

#include <QVector>

class Rect2;

// Infinite lines are given by two of their points; none of these keeps state.

bool LineIntersection(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing);
bool LineIntersectionF(const QPointF &a1, const QPointF &a2, const QPointF &b1,
                       const QPointF &b2, QPointF &crossing);
// Ends count as on the segment.
bool SegmentIntersection(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing);
bool SegmentIntersectionParams(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing,
                               float &t, float &u);
bool SegmentIntersectsRect(Point2 a, Point2 b, const Rect2 &rect);

// A line through two equal points measures the distance to that point.
float PointLineDistance(Point2 p, Point2 a, Point2 b);
float ProjectPointOnLine(Point2 p, Point2 a, Point2 b, float &t);
double PointLineDistanceF(const QPointF &p, const QPointF &a, const QPointF &b);
double ProjectPointOnLineF(const QPointF &p, const QPointF &a, const QPointF &b, double &t);
float PointSegmentDistance(Point2 p, Point2 a, Point2 b);
float MaxChordDeviation(const QVector<Point2> &points);
// Horizontal (X) or vertical (Y) gap between two segments where their ranges overlap on the
// other axis; below 0.01 counts as touching.
bool SegmentGapX(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float &gap);
bool SegmentGapY(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float &gap);

// The failure value of FitCircle.
inline constexpr float FitCircleFailed = 1e23f;
// Circle through the first, middle and last point; returns the worst deviation of the
// polyline from it, or FitCircleFailed.
float FitCircle(const QVector<Point2> &points, Point2 &centre, float &meanRadius, float &error);
