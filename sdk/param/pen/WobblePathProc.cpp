/*
 * Walks a polyline at fixed steps of path length and offsets each sample by a periodic figure,
 * giving the dense wobbled path. Both doWobble overloads pass the stored parameters to one
 * template, which converts the points to double, adds vertices near corners and sums the segment
 * lengths. Each sample then gets a centre and a direction interpolated between vertices, and the
 * figure chosen by wobbleType is laid out along and across that direction. Samples are appended
 * only after the checks have passed, so a refused path leaves the output as it was.
 */
#include "pen/WobblePathProc.h"

#include "algorithm/Geometry.h"

#include <cmath>
#include <cstddef>

namespace {

// Serves as a distance in mm and, in the wrap test of the sampling loop, as a fraction of the path
// length.
constexpr double kWobbleTolerance = 0.0001;
constexpr double kWobblePi = 3.14159265358979323846;
constexpr double kWobbleDegree = kWobblePi / 180.0;

using WobblePoint = Point2dConcept<double>;

// These overloads let one template serve both point types; only x and y of an MPointF2d take part.
inline WobblePoint wobbleInput(const WobblePoint &p) { return p; }
inline WobblePoint wobbleInput(const MPointF2d &p) { return WobblePoint{p.x, p.y}; }
inline void wobbleAppend(std::vector<WobblePoint> &out, double x, double y) { out.push_back(WobblePoint{x, y}); }
inline void wobbleAppend(std::vector<MPointF2d> &out, double x, double y) { out.emplace_back(x, y, 0u); }

// Direction of a vector in degrees, in [0, 360).
double wobbleDirection(double dx, double dy) { return utils::_impl::radianOfVector(dx, dy) / kWobbleDegree; }

// The direction at each vertex: the chord of its neighbours; at the ends of a closed polyline
// the chord across the closing vertex, so the figure turns smoothly there too.
std::vector<double> wobbleVertexAngles(const std::vector<WobblePoint> &v)
{
    const std::size_t n = v.size();
    std::vector<double> angles(n, 0.0);
    if (n < 2)
        return angles;
    const bool closed = std::fabs(v[0].x - v[n - 1].x) < kWobbleTolerance && std::fabs(v[0].y - v[n - 1].y) < kWobbleTolerance;
    for (std::size_t k = 0; k < n; ++k) {
        WobblePoint from, to;
        if (k == 0 || k == n - 1) {
            if (closed) {
                from = v[n - 2];
                to = v[1];
            } else if (k == 0) {
                from = v[0];
                to = v[1];
            } else {
                from = v[n - 2];
                to = v[n - 1];
            }
        } else {
            from = v[k - 1];
            to = v[k + 1];
        }
        // At the middle vertex of (0,0), (1,0), (1,1) the chord gives 45 degrees, halfway between
        // the two segments' directions.
        angles[k] = wobbleDirection(to.x - from.x, to.y - from.y);
    }
    return angles;
}

// The figure-eight angle in degrees and its radius factor.
void wobbleEight(double t, double space, bool across, double &theta, double &r)
{
    // One space of path is 180 degrees of p and one whole eight. With across set, p from 0 to 90
    // takes theta from 45 down to -45 for one loop, and p from 90 to 180 takes it from 135 to 225
    // for the other. The jump between loops does not show, because r is 0 there.
    double p = std::fmod(t * 180.0 / space, 180.0);
    if (p < 0.0)
        p += 180.0;
    if (across)
        theta = p < 90.0 ? 45.0 - p : p + 45.0;
    else
        theta = p < 90.0 ? p - 45.0 : 315.0 - p;
    const double c = std::cos(2.0 * theta * kWobbleDegree);
    // At the ends of a loop rounding can push c just below 0, where sqrt would give NaN.
    r = c < 0.0 ? 0.0 : std::sqrt(c);
}

template <typename Point>
void wobblePath(const WobbleParam &par, const std::vector<Point> &points, std::vector<Point> &out)
{
    const double space = par.wobbleSpace;
    const double dx = par.wobbleDiaX;
    const double dy = par.wobbleDiaY;
    // NaN fails every comparison, so it is caught here too.
    if (!par.bEnable || !(space >= 0.001) || points.empty() || !std::isfinite(space) || !std::isfinite(dx)
        || !std::isfinite(dy))
        return;
    // The whole input is converted and checked before out is touched, so one non-finite coordinate
    // refuses the path instead of cutting it short.
    std::vector<WobblePoint> input;
    input.reserve(points.size());
    for (const Point &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        input.push_back(wobbleInput(p));
    }

    const std::vector<WobblePoint> v = WobblePathProc::workingPolyline(input, space);
    const std::size_t n = v.size();
    // c[k] is the path length from the start to vertex k; it never decreases, which the cursor
    // scan below relies on.
    std::vector<double> c(n, 0.0);
    for (std::size_t k = 1; k < n; ++k)
        c[k] = c[k - 1] + utils::_impl::distance(v[k].x - v[k - 1].x, v[k].y - v[k - 1].y);
    const double length = c[n - 1];
    // With a space of 0.5, a 10 mm path takes 960 steps, and the sample limit is reached at about
    // 349,525 mm.
    const double step = space / 48.0;
    // A polyline of length 0 has nothing to scale the sampling against; a huge or overflowing
    // one would not fit memory.
    if (!(length > 0.0) || !std::isfinite(length) || length / step > WobblePathProc::g_maxSamples)
        return;
    const std::vector<double> a = wobbleVertexAngles(v);

    out.reserve(out.size() + static_cast<std::size_t>(std::floor(length / step)));
    WobblePoint at = v[0];
    double angle = a[0];
    // The first vertex at or beyond t - tolerance decides each sample; t only grows (but for
    // the wrap of a last sample), so the scan resumes where the previous sample left it.
    std::size_t cursor = 0;
    double previous = 0.0;
    for (double t = 0.0; t <= length + kWobbleTolerance; t += step) {
        double s = t;
        // When t equals length, q is exactly 1 and s stays at length, so the sample lands on the
        // last vertex; fmod would give 0 and send it to the first.
        const double q = s / length;
        if (q - std::floor(q) >= kWobbleTolerance)
            s = std::fmod(s, length);
        if (s < previous)
            cursor = 0;
        previous = s;
        while (cursor < n && c[cursor] < s - kWobbleTolerance)
            ++cursor;
        if (cursor < n) {
            const std::size_t k = cursor;
            if (c[k] <= s + kWobbleTolerance) {
                at = v[k];
                angle = a[k];
            } else {
                // k > 0: vertex 0 lies at 0, within tolerance of any s it passes.
                const double u = (s - c[k - 1]) / (c[k] - c[k - 1]);
                // The divisor of u is more than twice the tolerance, since c[k - 1] lies below s -
                // tolerance and c[k] above s + tolerance. Repeated vertices therefore cannot cause
                // a division by zero.
                at = WobblePoint{v[k - 1].x + u * (v[k].x - v[k - 1].x), v[k - 1].y + u * (v[k].y - v[k - 1].y)};
                // Turns the short way round: from 350 to 10 degrees the difference of -340 becomes
                // 20, so the figure passes through 0 and not back through 180.
                double turn = a[k] - a[k - 1];
                if (turn > 180.0)
                    turn -= 360.0;
                else if (turn < -180.0)
                    turn += 360.0;
                angle = a[k - 1] + u * turn;
            }
        }

        const double fx = std::cos(angle * kWobbleDegree), fy = std::sin(angle * kWobbleDegree);
        const double nx = std::cos((angle + 90.0) * kWobbleDegree), ny = std::sin((angle + 90.0) * kWobbleDegree);
        // The phase follows t, not s, so the figure runs on without a break even where s wraps.
        const double phase = 2.0 * kWobblePi * t / space;
        double along = 0.0, across = 0.0;
        switch (par.wobbleType) {
        case 0:
            // across is measured towards 90 degrees counterclockwise of the direction of travel,
            // so the circle starts dx / 2 to that side.
            across = dx / 2.0 * std::cos(phase);
            along = -dx / 2.0 * std::sin(phase);
            break;
        case 1:
            across = dy / 2.0 * std::sin(phase);
            break;
        case 2:
            across = dy / 2.0 * std::cos(phase);
            along = -dx / 2.0 * std::sin(phase);
            break;
        case 3: {
            double theta = 0.0, r = 0.0;
            wobbleEight(t, space, true, theta, r);
            // r reaches 1, so the eight extends a full dy to either side, where the other figures
            // extend half a diameter.
            across = dy * r * std::cos(theta * kWobbleDegree);
            along = -dx * r * std::sin(theta * kWobbleDegree);
            break;
        }
        default: {
            double theta = 0.0, r = 0.0;
            wobbleEight(t, space, false, theta, r);
            along = dx * r * std::cos(theta * kWobbleDegree);
            across = dy * r * std::sin(theta * kWobbleDegree);
            break;
        }
        }
        wobbleAppend(out, at.x + along * fx + across * nx, at.y + along * fy + across * ny);
    }
}

} // namespace

WobblePathProc::WobblePathProc() = default;
WobblePathProc::WobblePathProc(const WobblePathProc &other) = default;
WobblePathProc &WobblePathProc::operator=(const WobblePathProc &other) = default;

void WobblePathProc::setWobblePar(const WobbleParam &par) { m_par = par; }

const WobbleParam &WobblePathProc::wobblePar() const { return m_par; }

void WobblePathProc::doWobble(const std::vector<Point2dConcept<double>> &points,
                              std::vector<Point2dConcept<double>> &out) const
{
    wobblePath(m_par, points, out);
}

void WobblePathProc::doWobble(const std::vector<MPointF2d> &points, std::vector<MPointF2d> &out) const
{
    wobblePath(m_par, points, out);
}

std::vector<Point2dConcept<double>> WobblePathProc::workingPolyline(const std::vector<Point2dConcept<double>> &points,
                                                                    double space)
{
    std::vector<WobblePoint> v;
    if (points.empty())
        return v;
    // A segment yields at most three points and the last vertex one more, so this never
    // reallocates.
    v.reserve(points.size() * 3);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const WobblePoint &p = points[i];
        const WobblePoint &q = points[i + 1];
        const double d = utils::_impl::distance(q.x - p.x, q.y - p.y);
        v.push_back(p);
        // With a space of 0.5, a 10 mm segment gets points at 0.5 and 9.5, a 1 mm segment only the
        // one at 0.5, and a segment of 0.75 mm or less none.
        if (d > 1.5 * space) {
            const double f = space / d;
            v.push_back(WobblePoint{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)});
            if (f < 0.4)
                v.push_back(WobblePoint{q.x - f * (q.x - p.x), q.y - f * (q.y - p.y)});
        }
    }
    v.push_back(points.back());
    return v;
}
