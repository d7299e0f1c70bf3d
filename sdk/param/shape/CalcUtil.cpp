/*
 * Answers small questions of plane geometry and converts paths between the Path, Paths and
 * MultiPaths forms and the PathData, UnitPath and ShapePath forms. Much of the arithmetic is
 * delegated to utils::_impl with tolerances fixed here. The segment functions build on each other:
 * the crossing of two infinite lines, then a box test against both segments, then the classified
 * result and the clipping of a segment by a rectangle. Output parameters are not treated alike, as
 * some functions clear them and others append.
 */
#include "shape/CalcUtil.h"

#include "log/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using CalcPoint = CalcUtil::Point;

// 180 divided by pi.
constexpr double kCalcDegreesPerRadian = 57.29577951308232;
// Tolerances of the helpers: orientation and side tests, slopes, and the widening of
// segment and rectangle boxes.
constexpr double kCalcTurnTolerance = 1e-6;
constexpr double kCalcSlopeTolerance = 1e-8;
constexpr double kCalcBoxMargin = 0.0001;
constexpr double kCalcCircleTolerance = 0.0001;
// Callers' tolerances at or below this count as none, and the exact tests are used instead.
constexpr double kCalcMinSegmentTolerance = 1e-7;

// min − margin < v < min + extent + margin, as the segment helpers widen a box.
bool calcWithinSpan(double a, double b, double v)
{
    // a and b may come in either order. The margin gives a vertical or horizontal segment some
    // width: with a = b = 5, v passes between 4.9999 and 5.0001.
    const double lo = std::min(a, b);
    return lo - kCalcBoxMargin < v && v < lo + std::abs(a - b) + kCalcBoxMargin;
}

bool calcWithinSegmentBox(const CalcPoint &a, const CalcPoint &b, const CalcPoint &p)
{
    return calcWithinSpan(a.x, b.x, p.x) && calcWithinSpan(a.y, b.y, p.y);
}

bool calcDiffers(const CalcPoint &a, const CalcPoint &b)
{
    // Being apart on one axis is enough; points closer than the margin on both axes count as the
    // same.
    return std::abs(a.x - b.x) >= kCalcBoxMargin || std::abs(a.y - b.y) >= kCalcBoxMargin;
}

bool calcInsideRect(const CalcPoint &p, const CalcUtil::Rect &r)
{
    // x and y must be the lower corner, with width and height not negative.
    return r.x - kCalcBoxMargin < p.x && p.x < r.x + r.width + kCalcBoxMargin && r.y - kCalcBoxMargin < p.y
        && p.y < r.y + r.height + kCalcBoxMargin;
}

} // namespace

CalcUtil::Point CalcUtil::getMidPoint(const Point &p1, const Point &p2)
{
    return Point{(p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5};
}

double CalcUtil::calcAngleBySide(double a, double b, double c) { return utils::_impl::calcAngleBySides(a, b, c); }

double CalcUtil::lineAngleX(const Point &p1, const Point &p2)
{
    return utils::_impl::radianOfVector(p2.x - p1.x, p2.y - p1.y) * kCalcDegreesPerRadian;
}

double CalcUtil::lineSlope(const Point &p1, const Point &p2)
{
    return utils::_impl::calcSlopeByPoints(p1.x, p1.y, p2.x, p2.y, kCalcSlopeTolerance);
}

bool CalcUtil::getCircleFrom3P(const Point &p1, const Point &p2, const Point &p3, Point &centre, double &radius)
{
    double cx = 0.0, cy = 0.0;
    // radius is handed straight to the helper, so on failure only centre is given a fixed value
    // here.
    if (!utils::_impl::circleFrom3Points(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, cx, cy, radius, kCalcCircleTolerance)) {
        centre = Point{0.0, 0.0};
        return false;
    }
    centre = Point{cx, cy};
    return true;
}

double CalcUtil::radianOf3Point(const Point &p1, const Point &p2, const Point &p3)
{
    return utils::_impl::radianOf3Point(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

double CalcUtil::distance(const IntPoint &p1, const IntPoint &p2)
{
    // In double: the difference of two 32-bit coordinates may not fit 32 bits.
    return std::hypot(static_cast<double>(p1.x) - p2.x, static_cast<double>(p1.y) - p2.y);
}

double CalcUtil::distance(const Point &p1, const Point &p2) { return std::hypot(p1.x - p2.x, p1.y - p2.y); }

double CalcUtil::distanceSmooth(const Point &p1, const Point &p2)
{
    return utils::_impl::distanceSmooth(p1.x, p1.y, p2.x, p2.y);
}

double CalcUtil::distancePtToSegSmooth(const Point &a, const Point &b, const Point &p)
{
    return utils::_impl::distancePtToSegSmooth(a.x, a.y, b.x, b.y, p.x, p.y);
}

std::int8_t CalcUtil::orientation3P(const Point &p1, const Point &p2, const Point &p3)
{
    // z is twice the signed area of the triangle, so the tolerance applies to an area and not to a
    // distance. For (0,0), (1,0), (0,1) z is 1 and the result -1: counterclockwise with y upwards
    // is -1, clockwise 1.
    const double z = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    if (-kCalcTurnTolerance < z && z < kCalcTurnTolerance)
        return 0;
    return z > 0 ? -1 : 1;
}

utils::PointLinePosition CalcUtil::pointAtLineLeftRight(const Point &p1, const Point &p2, const Point &p3)
{
    return utils::_impl::pointLinePosition(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, kCalcTurnTolerance);
}

CalcUtil::Point CalcUtil::normalPnt(const Point &p, double w, double h)
{
    // Clamps p into a w by h box centred on the origin: with w = 10, an x of 7 becomes 5 and an x
    // of -7 becomes -5.
    return Point{std::min(w * 0.5, std::max(-w * 0.5, p.x)), std::min(h * 0.5, std::max(-h * 0.5, p.y))};
}

bool CalcUtil::onSegment(const Point &a, const Point &p, const Point &b, double tolerance)
{
    // A real tolerance measures the distance to the segment. Otherwise, as with 0, the point must
    // be collinear and inside the segment's box.
    if (tolerance > kCalcMinSegmentTolerance)
        return distancePtToSegSmooth(a, b, p) < tolerance;
    return orientation3P(a, b, p) == 0 && calcWithinSegmentBox(a, b, p);
}

bool CalcUtil::getTwoLineIntersectPt(const Point &p1, const Point &p2, const Point &q1, const Point &q2, Point &out)
{
    double x = 0.0, y = 0.0;
    const bool crossed = utils::_impl::lineCrossPoint(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y, x, y,
                                                      kCalcTurnTolerance);
    // out is overwritten even when the lines do not cross, so it is meaningful only on true.
    out = Point{x, y};
    return crossed;
}

bool CalcUtil::getTwoLineSegIntersectPt(const Point &p1, const Point &p2, const Point &q1, const Point &q2,
                                        Point &out)
{
    double x = 0.0, y = 0.0;
    if (!utils::_impl::lineCrossPoint(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y, x, y, kCalcTurnTolerance))
        return false;
    // Set before the box tests: when the lines cross outside the segments the result is false, yet
    // out has changed. Only when no crossing is found does out keep its value.
    out = Point{x, y};
    return calcWithinSegmentBox(p1, p2, out) && calcWithinSegmentBox(q1, q2, out);
}

bool CalcUtil::getExtensionCord(const Point &p1, const Point &p2, double length, Point &out)
{
    if (!calcDiffers(p1, p2)) {
        out = p2;
        return false;
    }
    // The test above keeps the divisor from being 0. From (0,0) to (3,4) with a length of 10 the
    // factor is 2 and out is (9,12), which lies 10 beyond p2.
    const double factor = length / distance(p1, p2);
    out = Point{p2.x + (p2.x - p1.x) * factor, p2.y + (p2.y - p1.y) * factor};
    return true;
}

int CalcUtil::getTwoLineSegIntersect(const Point &p1, const Point &p2, const Point &q1, const Point &q2,
                                     std::vector<Point> &out, double tolerance)
{
    // The four points must not be elements of out, since they are still read after this. The
    // result is 0 for no contact, 1 for a crossing, 2 to 5 for a collinear match with two points
    // in out, and 6 to 9 for an end within tolerance with one point.
    out.clear();
    const std::int8_t o1 = orientation3P(p1, p2, q1);
    const std::int8_t o2 = orientation3P(p1, p2, q2);
    const std::int8_t o3 = orientation3P(q1, q2, p1);
    const std::int8_t o4 = orientation3P(q1, q2, p2);
    // Each segment's ends take different sides of the other's line, or one end lies on it.
    if (o1 != o2 && o3 != o4) {
        Point crossing{0.0, 0.0};
        if (!getTwoLineSegIntersectPt(p1, p2, q1, q2, crossing))
            return 0;
        out.push_back(crossing);
        return 1;
    }
    struct Overlap
    {
        bool collinear;
        const Point &a, &p, &b;
        const Point &first, &second;
    };
    // The first row that holds decides the two points and the code. For p from (0,0) to (4,0) and
    // q from (2,0) to (6,0), q1 lies on p, so out gets (2,0) and (4,0) and the result is 2.
    const Overlap overlaps[] = {{o1 == 0, p1, q1, p2, q1, p2},
                                {o2 == 0, p1, q2, p2, p1, q2},
                                {o3 == 0, q1, p1, q2, p1, q2},
                                {o4 == 0, q1, p2, q2, q1, p2}};
    for (int i = 0; i < 4; ++i) {
        const Overlap &o = overlaps[i];
        if (o.collinear && onSegment(o.a, o.p, o.b, 0.0)) {
            out.push_back(o.first);
            out.push_back(o.second);
            return 2 + i;
        }
    }
    if (tolerance <= kCalcMinSegmentTolerance)
        return 0;
    struct Near
    {
        const Point &a, &p, &b;
    };
    // The order fixes the codes: 6 and 7 for p1 and p2 near q, 8 and 9 for q1 and q2 near p.
    const Near nears[] = {{q1, p1, q2}, {q1, p2, q2}, {p1, q1, p2}, {p1, q2, p2}};
    for (int i = 0; i < 4; ++i) {
        if (onSegment(nears[i].a, nears[i].p, nears[i].b, tolerance)) {
            out.push_back(nears[i].p);
            return 6 + i;
        }
    }
    return 0;
}

// out must be empty on entry: it is not cleared here, and the trimming, the ordering and the
// returned count work on the whole vector.
int CalcUtil::secantLineByRect(const Point &p1, const Point &p2, const Rect &rect, std::vector<Point> &out)
{
    const double left = rect.x, bottom = rect.y;
    const double right = rect.x + rect.width, top = rect.y + rect.height;
    // The first corner is repeated to close the ring, so edge i runs from corner i to i + 1: left,
    // top, right, bottom.
    const Point corners[5] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}};
    bool hit[4];
    Point hits[4];
    for (int i = 0; i < 4; ++i)
        hit[i] = getTwoLineSegIntersectPt(p1, p2, corners[i], corners[i + 1], hits[i]);

    // The first edge hit apart from the inside end; the last edge is taken without that test.
    auto firstHitApartFrom = [&](const Point &end) -> const Point * {
        for (int i = 0; i < 4; ++i) {
            if (hit[i] && (i == 3 || calcDiffers(hits[i], end)))
                return &hits[i];
        }
        return nullptr;
    };

    const bool in1 = calcInsideRect(p1, rect);
    const bool in2 = calcInsideRect(p2, rect);
    if (in1 && in2) {
        out.push_back(p1);
        out.push_back(p2);
    } else if (in1) {
        // The inside end goes first here and last in the next branch, so the points run from p1 to
        // p2 either way.
        out.push_back(p1);
        if (const Point *h = firstHitApartFrom(p1))
            out.push_back(*h);
    } else if (in2) {
        if (const Point *h = firstHitApartFrom(p2))
            out.push_back(*h);
        out.push_back(p2);
    } else {
        for (int i = 0; i < 4; ++i) {
            if (hit[i])
                out.push_back(hits[i]);
        }
        // A line through a corner hits both edges that meet there. For a square from 0 to 10 and a
        // line from (-5,-5) to (15,15) all four edges are hit, and only (0,0) and (10,10) are
        // kept.
        if (out.size() > 2) {
            std::vector<Point> kept{out.front()};
            for (std::size_t i = 1; i < out.size() && kept.size() < 2; ++i) {
                if (calcDiffers(out[i], out.front()))
                    kept.push_back(out[i]);
            }
            out.swap(kept);
        }
        if (out.size() == 2) {
            const double dx = out[1].x - out[0].x, dy = out[1].y - out[0].y;
            // Hits come in edge order, not in the line's direction. From (15,5) to (-5,5) across
            // that square they are (0,5), (10,5); dx is 10 against -20, so they are swapped.
            if (dx * (p2.x - p1.x) < 0 || dy * (p2.y - p1.y) < 0)
                std::swap(out[0], out[1]);
        }
    }
    const int count = static_cast<int>(out.size());
    // A count of 0 is a plain miss and is not logged. The other odd counts are logged but still
    // returned, with their points left in out.
    if (count == 1 || count > 2)
        Logger(LogLevel_Error, "Param").write("the valid points size is error : ").write(count);
    return count;
}

void CalcUtil::convertPath(const Path &src, PathData &dst)
{
    // The single-path conversions replace the points of dst, whereas those for groups below append
    // to it.
    dst.points.clear();
    dst.points.reserve(src.points.size());
    for (const Point &p : src.points)
        dst.points.emplace_back(p);
    dst.kind = src.kind;
}

void CalcUtil::convertPath(const PathData &src, Path &dst)
{
    dst.points.clear();
    dst.points.reserve(src.points.size());
    // Only the coordinates are carried over; anything else an MPointF2d holds is dropped.
    for (const MPointF2d &p : src.points)
        dst.points.push_back(Point{p.x, p.y});
    dst.kind = src.kind;
}

void CalcUtil::convertPath(const Paths &src, UnitPath &dst)
{
    for (const Path &path : src.paths) {
        dst.paths.emplace_back();
        convertPath(path, dst.paths.back());
    }
    // Bounds and kind are replaced while the paths are appended, so bounds covers all of dst only
    // if dst was empty.
    dst.bounds = src.extent();
    dst.kind = src.kind;
}

void CalcUtil::convertPath(const UnitPath &src, Paths &dst)
{
    for (const PathData &data : src.paths) {
        dst.paths.emplace_back();
        convertPath(data, dst.paths.back());
    }
    // bounds is not carried over, as Paths works out its extent itself.
    dst.kind = src.kind;
}

void CalcUtil::convertPath(const MultiPaths &src, ShapePath &dst)
{
    for (const Paths &group : src) {
        dst.units.emplace_back();
        convertPath(group, dst.units.back());
    }
    dst.bounds = src.extent();
}

void CalcUtil::convertPath(const ShapePath &src, MultiPaths &dst)
{
    for (const UnitPath &unit : src.units) {
        dst.emplace_back();
        convertPath(unit, dst.back());
    }
}

void CalcUtil::convertPath(const PathData &src, UnitPath &dst)
{
    // dst.kind stays as it was, and bounds covers only the path added here.
    dst.paths.push_back(src);
    // Whatever the path's kind: its own points are its extent.
    dst.bounds = Rect::extentOf(src.points);
}

void CalcUtil::convertPath(const UnitPath &src, ShapePath &dst)
{
    // As above, the unit is appended but its bounds replace those of dst.
    dst.bounds = src.bounds;
    dst.units.push_back(src);
}
