#pragma once

#include "UtilsExport.h"

#include <cstdint>

namespace utils {

// The side of a line a point lies on, looking from the line's first point to its second
// with the y axis up.
enum PointLinePosition : std::int8_t {
    OnLine = 0,
    LeftOfLine = 1,
    RightOfLine = -1,
};

// Plane geometry on bare coordinates, each on float and on double. Tolerances are double in
// both; angles are radians unless the name says degrees.
namespace _impl {

UTILS_API bool isNaN(float x);
UTILS_API bool isNaN(double x);
UTILS_API bool isInf(float x);
UTILS_API bool isInf(double x);
UTILS_API bool isFinite(float x);
UTILS_API bool isFinite(double x);

UTILS_API float distance(float dx, float dy);
UTILS_API double distance(double dx, double dy);
// The Chebyshev distance.
UTILS_API float distanceSmooth(float x1, float y1, float x2, float y2);
UTILS_API double distanceSmooth(double x1, double y1, double x2, double y2);
// 0 when P lies on segment AB, growing as P leaves it.
UTILS_API float distancePtToSegSmooth(float ax, float ay, float bx, float by, float px, float py);
UTILS_API double distancePtToSegSmooth(double ax, double ay, double bx, double by, double px, double py);
// In [0, 2π); the zero vector gives 0.
UTILS_API float radianOfVector(float x, float y);
UTILS_API double radianOfVector(double x, double y);
// Degrees of the angle opposite side c; 0 for a degenerate triangle.
UTILS_API float calcAngleBySides(float a, float b, float c);
UTILS_API double calcAngleBySides(double a, double b, double c);
// The largest finite value for a (nearly) vertical line.
UTILS_API float calcSlopeByPoints(float x1, float y1, float x2, float y2, double tol);
UTILS_API double calcSlopeByPoints(double x1, double y1, double x2, double y2, double tol);
// False, outputs untouched, for (nearly) collinear points.
UTILS_API bool circleFrom3Points(float x1, float y1, float x2, float y2, float x3, float y3, float &cx, float &cy,
                                 float &r, double tol);
UTILS_API bool circleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double &cx,
                                 double &cy, double &r, double tol);
// The unsigned angle at the middle point, in [0, π].
UTILS_API float radianOf3Point(float x1, float y1, float x2, float y2, float x3, float y3);
UTILS_API double radianOf3Point(double x1, double y1, double x2, double y2, double x3, double y3);
UTILS_API PointLinePosition pointLinePosition(float px, float py, float ax, float ay, float bx, float by, double tol);
UTILS_API PointLinePosition pointLinePosition(double px, double py, double ax, double ay, double bx, double by,
                                              double tol);
// Closed segments: a shared end point and collinear overlap count as crossing.
UTILS_API bool isLineCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
UTILS_API bool isLineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// The crossing of the infinite lines; false, outputs untouched, for (nearly) parallel ones.
// The double form answers float precision.
UTILS_API bool lineCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                              float &x, float &y, double tol);
UTILS_API bool lineCrossPoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                              double y4, double &x, double &y, double tol);

} // namespace _impl

// n over k through logarithms, rounded to the nearest integer.
UTILS_API std::uint64_t LogBinomial(std::uint64_t n, std::uint64_t k);
// One bit-pattern estimate of 1/√x and one Newton step; no check of the input.
UTILS_API float invertSqrtRoot(float x);
UTILS_API double invertSqrtRoot(double x);
// angle in degrees; out1 = r·sin, out2 = r·cos.
UTILS_API void polarToRect(float r, float angle, float &out1, float &out2);
UTILS_API void polarToRect(double r, double angle, double &out1, double &out2);
// angle in degrees from the x axis, in [−180, 180].
UTILS_API void rectToPolar(float x, float y, float &r, float &angle);
UTILS_API void rectToPolar(double x, double y, double &r, double &angle);

} // namespace utils
