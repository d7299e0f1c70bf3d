/*
 * Answers plane geometry questions, such as distances, angles, circles and line crossings, in
 * float and double. Each shared formula is written once as a template, and GeometryTraits supplies
 * the constants and the points where the two precisions part ways. The functions in utils::_impl
 * and utils are thin overloads that pick the type, and they keep no state, so they can be called
 * in any order. LogBinomial stands apart and works out binomial coefficients through logarithms.
 */
#include "algorithm/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Where the float forms differ from the double ones; the formulas are shared.
template <typename T>
struct GeometryTraits;

template <>
struct GeometryTraits<float>
{
    using Bits = std::uint32_t;
    using SignedBits = std::int32_t;
    // The exponent bits are all ones exactly for infinities and NaNs; magnitudeMask clears the
    // sign bit, so both signs are tested alike.
    static constexpr Bits exponentMask = 0x7F800000u;
    static constexpr Bits magnitudeMask = 0x7FFFFFFFu;
    static constexpr SignedBits invSqrtMagic = 0x5F375A86;
    static constexpr float degreesPerRadian = 57.29578f;
    static constexpr float radiansPerDegree = 0.017453292f;

    // 2π is added in double and the sum rounded back.
    static float addTurn(float angle) { return static_cast<float>(static_cast<double>(angle) + kTwoPi); }
    static float arcCos(float x) { return std::acos(x); }
    // The determinant is formed in double from the float differences.
    static double product(float a, float b) { return static_cast<double>(a) * static_cast<double>(b); }
    // Narrowing happens only after the division by the determinant, so the quotient is rounded to
    // float once.
    static float fromDeterminant(double v) { return static_cast<float>(v); }
    static float crossPoint(float v) { return v; }
};

template <>
struct GeometryTraits<double>
{
    using Bits = std::uint64_t;
    using SignedBits = std::int64_t;
    static constexpr Bits exponentMask = 0x7FF0000000000000ull;
    static constexpr Bits magnitudeMask = 0x7FFFFFFFFFFFFFFFull;
    static constexpr SignedBits invSqrtMagic = 0x5FE6EB50C7AA19F9ll;
    static constexpr double degreesPerRadian = 57.29577951308232;
    static constexpr double radiansPerDegree = 0.017453292519943295;

    static double addTurn(double angle) { return angle + kTwoPi; }
    static double arcCos(double x) { return std::acos(x); }
    static double product(double a, double b) { return a * b; }
    static double fromDeterminant(double v) { return v; }
    // Callers compare these crossings with float ones: the double form answers float precision.
    static double crossPoint(double v) { return static_cast<float>(v); }
};

// Copies the bytes instead of casting a pointer, which would break the aliasing rules.
template <typename T>
typename GeometryTraits<T>::Bits bitsOf(T x)
{
    typename GeometryTraits<T>::Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <typename T>
bool isNaNT(T x)
{
    using Tr = GeometryTraits<T>;
    // A NaN has a full exponent and a nonzero fraction, so its magnitude lies above the mask:
    // 0x7FC00000 is greater than 0x7F800000. Being an integer test, it does not depend on
    // floating-point comparison.
    return (bitsOf(x) & Tr::magnitudeMask) > Tr::exponentMask;
}

template <typename T>
bool isInfT(T x)
{
    using Tr = GeometryTraits<T>;
    // An infinity has a zero fraction, so its magnitude equals the mask; negative infinity,
    // 0xFF800000, matches once its sign is cleared.
    return (bitsOf(x) & Tr::magnitudeMask) == Tr::exponentMask;
}

template <typename T>
bool isFiniteT(T x)
{
    using Tr = GeometryTraits<T>;
    return (bitsOf(x) & Tr::exponentMask) != Tr::exponentMask;
}

// Adds the distances from the point to both ends and subtracts the length of the segment. It is 0
// on the segment and grows away from it, but it is not the perpendicular distance: for the segment
// (0,0)-(4,0) the point (0,3) gives 3 + 5 - 4 = 4. The absolute value hides a tiny negative
// rounding result.
template <typename T>
T distancePtToSegSmoothT(T ax, T ay, T bx, T by, T px, T py)
{
    return std::abs(std::hypot(px - ax, py - ay) + std::hypot(px - bx, py - by) - std::hypot(ax - bx, ay - by));
}

template <typename T>
T radianOfVectorT(T x, T y)
{
    const T angle = std::atan2(y, x);
    // atan2 answers from -π to π, and negative angles get a full turn: the vector (0,-1) gives
    // 3π/2 instead of -π/2.
    return angle < 0 ? GeometryTraits<T>::addTurn(angle) : angle;
}

// Gives the angle opposite side c in degrees by the law of cosines: sides 3, 4 and 5 give acos(0),
// which is 90.
template <typename T>
T calcAngleBySidesT(T a, T b, T c)
{
    // Sides that form no triangle, or a flat one, give 0. A zero side fails here as well, so the
    // division below does not meet 2ab equal to 0.
    if (c >= a + b || b >= a + c || a >= b + c)
        return 0;
    return GeometryTraits<T>::arcCos((a * a + b * b - c * c) / (2 * a * b)) * GeometryTraits<T>::degreesPerRadian;
}

template <typename T>
T calcSlopeByPointsT(T x1, T y1, T x2, T y2, double tol)
{
    const T dx = x2 - x1;
    // A nearly vertical line answers the largest finite value whichever way it runs. The
    // comparisons are strict, so tol has to be above 0 for a dx of exactly 0 to be caught.
    if (-tol < dx && dx < tol)
        return std::numeric_limits<T>::max();
    return (y2 - y1) / dx;
}

// Finds the centre as the crossing of two perpendicular bisectors, solved by Cramer's rule with h
// as the determinant. For (0,0), (2,0), (0,2), h is -4 and m and l are -2, which gives the centre
// (1,1) and a radius of √2.
template <typename T>
bool circleFrom3PointsT(T x1, T y1, T x2, T y2, T x3, T y3, T &cx, T &cy, T &r, double tol)
{
    using Tr = GeometryTraits<T>;
    const double h = Tr::product(x1 - x3, y1 - y2) - Tr::product(y1 - y3, x1 - x2);
    // Points on one line, or coinciding ones, make h vanish; the outputs are then left untouched,
    // so callers must check the result before using them.
    if (-tol < h && h < tol)
        return false;
    const T m = ((x1 * x1 - x2 * x2) + (y1 * y1 - y2 * y2)) * T(0.5);
    const T l = ((x1 * x1 - x3 * x3) + (y1 * y1 - y3 * y3)) * T(0.5);
    cx = Tr::fromDeterminant((l * (y1 - y2) - m * (y1 - y3)) / h);
    cy = Tr::fromDeterminant((m * (x1 - x3) - l * (x1 - x2)) / h);
    r = std::hypot(x1 - cx, y1 - cy);
    return true;
}

// Gives the angle at the middle point (x2, y2) in radians, from 0 to π; swapping the outer points
// does not change it. (1,0), (0,0), (0,1) gives π/2.
template <typename T>
T radianOf3PointT(T x1, T y1, T x2, T y2, T x3, T y3)
{
    const T ux = x1 - x2, uy = y1 - y2;
    const T vx = x3 - x2, vy = y3 - y2;
    // An outer point that coincides with the middle one leaves no direction to measure, so the
    // answer is 0.
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0))
        return 0;
    // The cross and dot products go to atan2 together, so the vectors need no normalising and
    // there is no acos argument to keep in range.
    return std::abs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
}

template <typename T>
utils::PointLinePosition pointLinePositionT(T px, T py, T ax, T ay, T bx, T by, double tol)
{
    // Twice the signed area of the triangle, positive to the left when going from a to b with y
    // upwards: a (0,0), b (4,0), p (1,1) gives 4. It grows with the length of the line, so tol is
    // not a distance.
    const T c = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    if (tol >= std::abs(static_cast<double>(c)))
        return utils::OnLine;
    return c > tol ? utils::LeftOfLine : utils::RightOfLine;
}

template <typename T>
bool isLineCrossT(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4)
{
    // Segments whose bounding boxes are apart cannot meet. This test also decides for segments on
    // one line, where the four products below are 0: (0,0)-(1,0) and (2,0)-(3,0) are turned away
    // here.
    if (std::min(x3, x4) > std::max(x1, x2) || std::min(y3, y4) > std::max(y1, y2)
        || std::min(x1, x2) > std::max(x3, x4) || std::min(y1, y2) > std::max(y3, y4))
        return false;
    const T d1 = (x1 - x3) * (y4 - y3) - (y1 - y3) * (x4 - x3);
    const T d2 = (x2 - x3) * (y4 - y3) - (y2 - y3) * (x4 - x3);
    // A positive product puts both ends of the first segment on the same side of the second. A
    // zero passes, so segments that merely touch count as crossing.
    if (d1 * d2 > 0)
        return false;
    const T d3 = (x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1);
    const T d4 = (x4 - x1) * (y2 - y1) - (y4 - y1) * (x2 - x1);
    return !(d3 * d4 > 0);
}

// Crosses the infinite lines through the two pairs, so the point may lie outside both segments;
// isLineCross answers for the segments themselves. The diagonals (0,0)-(2,2) and (0,2)-(2,0) give
// m = 4, o = -4, den = 8 and the point (1,1).
template <typename T>
bool lineCrossPointT(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4, T &x, T &y, double tol)
{
    const T m = (x4 - x3) * (y2 - y1);
    const T o = (y4 - y3) * (x2 - x1);
    const T den = m - o;
    // Parallel lines, and pairs that are a single point, bring den to 0; x and y are then not
    // written.
    if (tol > std::abs(static_cast<double>(den)))
        return false;
    x = GeometryTraits<T>::crossPoint(((x4 - x3) * (x2 - x1) * (y3 - y1) + x1 * m - x3 * o) / den);
    y = GeometryTraits<T>::crossPoint(-(((y4 - y3) * (y2 - y1) * (x3 - x1) + y1 * o - y3 * m) / den));
    return true;
}

template <typename T>
T invertSqrtRootT(T x)
{
    using Tr = GeometryTraits<T>;
    typename Tr::SignedBits i;
    std::memcpy(&i, &x, sizeof i);
    // Halving the bit pattern roughly halves the exponent, and subtracting it from the constant
    // negates it, which gives a first estimate of 1/√x. x must be positive; zero leads to a huge
    // finite value, not infinity.
    i = Tr::invSqrtMagic - (i >> 1);
    T y;
    std::memcpy(&y, &i, sizeof y);
    // One Newton step refines the estimate and leaves a small relative error, so an x of 4 gives a
    // value near 0.5 and not exactly that.
    return y * (T(1.5) - T(0.5) * x * y * y);
}

template <typename T>
void polarToRectT(T r, T angle, T &out1, T &out2)
{
    const T theta = angle * GeometryTraits<T>::radiansPerDegree;
    // The sine goes to out1 and the cosine to out2, so r = 2 at 90 degrees gives out1 = 2 and out2
    // close to 0. In the terms of rectToPolar, out1 is y and out2 is x.
    out1 = r * std::sin(theta);
    out2 = r * std::cos(theta);
}

template <typename T>
void rectToPolarT(T x, T y, T &r, T &angle)
{
    r = std::hypot(x, y);
    // Degrees between -180 and 180; no turn is added as in radianOfVectorT, so (0,-1) gives -90.
    angle = std::atan2(y, x) * GeometryTraits<T>::degreesPerRadian;
}

} // namespace

namespace utils {
namespace _impl {

bool isNaN(float x) { return isNaNT(x); }
bool isNaN(double x) { return isNaNT(x); }
bool isInf(float x) { return isInfT(x); }
bool isInf(double x) { return isInfT(x); }
bool isFinite(float x) { return isFiniteT(x); }
bool isFinite(double x) { return isFiniteT(x); }

// Takes the coordinate differences, not two points. hypot avoids the overflow that squaring large
// values could cause.
float distance(float dx, float dy) { return std::hypot(dx, dy); }
double distance(double dx, double dy) { return std::hypot(dx, dy); }

// The larger of the two axis differences, not the straight-line distance: (0,0) to (3,4) gives 4,
// not 5.
float distanceSmooth(float x1, float y1, float x2, float y2)
{
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

double distanceSmooth(double x1, double y1, double x2, double y2)
{
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

float distancePtToSegSmooth(float ax, float ay, float bx, float by, float px, float py)
{
    return distancePtToSegSmoothT(ax, ay, bx, by, px, py);
}

double distancePtToSegSmooth(double ax, double ay, double bx, double by, double px, double py)
{
    return distancePtToSegSmoothT(ax, ay, bx, by, px, py);
}

float radianOfVector(float x, float y) { return radianOfVectorT(x, y); }
double radianOfVector(double x, double y) { return radianOfVectorT(x, y); }
float calcAngleBySides(float a, float b, float c) { return calcAngleBySidesT(a, b, c); }
double calcAngleBySides(double a, double b, double c) { return calcAngleBySidesT(a, b, c); }

float calcSlopeByPoints(float x1, float y1, float x2, float y2, double tol)
{
    return calcSlopeByPointsT(x1, y1, x2, y2, tol);
}

double calcSlopeByPoints(double x1, double y1, double x2, double y2, double tol)
{
    return calcSlopeByPointsT(x1, y1, x2, y2, tol);
}

bool circleFrom3Points(float x1, float y1, float x2, float y2, float x3, float y3, float &cx, float &cy, float &r,
                       double tol)
{
    return circleFrom3PointsT(x1, y1, x2, y2, x3, y3, cx, cy, r, tol);
}

bool circleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double &cx, double &cy,
                       double &r, double tol)
{
    return circleFrom3PointsT(x1, y1, x2, y2, x3, y3, cx, cy, r, tol);
}

float radianOf3Point(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return radianOf3PointT(x1, y1, x2, y2, x3, y3);
}

double radianOf3Point(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return radianOf3PointT(x1, y1, x2, y2, x3, y3);
}

PointLinePosition pointLinePosition(float px, float py, float ax, float ay, float bx, float by, double tol)
{
    return pointLinePositionT(px, py, ax, ay, bx, by, tol);
}

PointLinePosition pointLinePosition(double px, double py, double ax, double ay, double bx, double by, double tol)
{
    return pointLinePositionT(px, py, ax, ay, bx, by, tol);
}

bool isLineCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    return isLineCrossT(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool isLineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    return isLineCrossT(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool lineCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float &x,
                    float &y, double tol)
{
    return lineCrossPointT(x1, y1, x2, y2, x3, y3, x4, y4, x, y, tol);
}

bool lineCrossPoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double &x, double &y, double tol)
{
    return lineCrossPointT(x1, y1, x2, y2, x3, y3, x4, y4, x, y, tol);
}

} // namespace _impl

// Counts the ways to choose k of n, giving the largest 64-bit value when the count does not fit.
// Results too large for a double to hold exactly are approximate.
std::uint64_t LogBinomial(std::uint64_t n, std::uint64_t k)
{
    if (k > n)
        return 0;
    // Choosing k or leaving out k gives the same count, so 100 over 98 needs 2 steps instead of
    // 98.
    k = std::min(k, n - k);
    // Each pair of terms adds ln((n - i) / (i + 1)) >= 0, so once the sum passes ln 2^64 the
    // answer cannot fit and the walk stops there instead of running for a huge k.
    constexpr double logOfRange = 44.3614195558365; // ln 2^64
    double logs = 0;
    for (std::uint64_t i = 0; i < k; ++i) {
        logs += std::log(static_cast<double>(n - i)) - std::log(static_cast<double>(i + 1));
        if (logs > logOfRange)
            return std::numeric_limits<std::uint64_t>::max();
    }
    // The logarithms land just below many exact coefficients (5 over 2 evaluates to
    // 9.999999999999998): truncating would answer one less.
    const double value = std::round(std::exp(logs));
    // Converting a double of 2^64 or more to the integer type is undefined, so it is stopped here;
    // the negated comparison would also catch a NaN.
    if (!(value < 18446744073709551616.0))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

float invertSqrtRoot(float x) { return invertSqrtRootT(x); }
double invertSqrtRoot(double x) { return invertSqrtRootT(x); }
// Angles are in degrees both here and in rectToPolar, while radianOfVector and radianOf3Point
// answer in radians.
void polarToRect(float r, float angle, float &out1, float &out2) { polarToRectT(r, angle, out1, out2); }
void polarToRect(double r, double angle, double &out1, double &out2) { polarToRectT(r, angle, out1, out2); }
void rectToPolar(float x, float y, float &r, float &angle) { rectToPolarT(x, y, r, angle); }
void rectToPolar(double x, double y, double &r, double &angle) { rectToPolarT(x, y, r, angle); }

} // namespace utils
