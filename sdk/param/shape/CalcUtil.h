#pragma once

#include "ParamExport.h"
#include "algorithm/Geometry.h"
#include "shape/MultiPathsConcept.h"
#include "shape/PathConcept.h"
#include "shape/PathData.h"
#include "shape/PathsConcept.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"
#include "shape/ShapePath.h"
#include "shape/UnitPath.h"

#include <cstdint>
#include <vector>

// Plane-geometry helpers on logical points (mm, y up: counter-clockwise is positive) and the
// conversions between the path concept types and the flat path records.
class PARAM_API CalcUtil
{
public:
    using Point = Point2dConcept<double>;
    using IntPoint = Point2dConcept<std::int32_t>;
    using Rect = Rect2dConcept<Point>;
    using Path = PathConcept<Point>;
    using Paths = PathsConcept<Path>;
    using MultiPaths = MultiPathsConcept<Paths>;

    static Point getMidPoint(const Point &p1, const Point &p2);
    // Degrees of the angle opposite c; 0 for a degenerate triangle.
    static double calcAngleBySide(double a, double b, double c);
    // Degrees in [0, 360).
    static double lineAngleX(const Point &p1, const Point &p2);
    // The largest double for a (nearly) vertical line.
    static double lineSlope(const Point &p1, const Point &p2);
    // False for (nearly) collinear points: centre (0, 0), radius untouched.
    static bool getCircleFrom3P(const Point &p1, const Point &p2, const Point &p3, Point &centre, double &radius);
    // The unsigned angle at p2, radians in [0, π].
    static double radianOf3Point(const Point &p1, const Point &p2, const Point &p3);
    static double distance(const IntPoint &p1, const IntPoint &p2);
    static double distance(const Point &p1, const Point &p2);
    static double distanceSmooth(const Point &p1, const Point &p2);
    // How much longer the way from a to b through p is than the straight one.
    static double distancePtToSegSmooth(const Point &a, const Point &b, const Point &p);
    // -1 counter-clockwise, 1 clockwise, 0 collinear.
    static std::int8_t orientation3P(const Point &p1, const Point &p2, const Point &p3);
    static utils::PointLinePosition pointAtLineLeftRight(const Point &p1, const Point &p2, const Point &p3);
    // p clamped into the w × h rectangle centred on the origin.
    static Point normalPnt(const Point &p, double w, double h);
    static bool onSegment(const Point &a, const Point &p, const Point &b, double tolerance);
    static bool getTwoLineIntersectPt(const Point &p1, const Point &p2, const Point &q1, const Point &q2, Point &out);
    static bool getTwoLineSegIntersectPt(const Point &p1, const Point &p2, const Point &q1, const Point &q2,
                                         Point &out);
    static bool getExtensionCord(const Point &p1, const Point &p2, double length, Point &out);
    // The case number 0 to 9 of how the segments meet; out gets the meeting points.
    static int getTwoLineSegIntersect(const Point &p1, const Point &p2, const Point &q1, const Point &q2,
                                      std::vector<Point> &out, double tolerance);
    // Appends the part of p1–p2 inside rect to out; the count of points in out.
    static int secantLineByRect(const Point &p1, const Point &p2, const Rect &rect, std::vector<Point> &out);

    static void convertPath(const Path &src, PathData &dst);
    static void convertPath(const PathData &src, Path &dst);
    static void convertPath(const Paths &src, UnitPath &dst);
    static void convertPath(const UnitPath &src, Paths &dst);
    static void convertPath(const MultiPaths &src, ShapePath &dst);
    static void convertPath(const ShapePath &src, MultiPaths &dst);
    static void convertPath(const PathData &src, UnitPath &dst);
    static void convertPath(const UnitPath &src, ShapePath &dst);
};
