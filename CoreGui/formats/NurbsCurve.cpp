/*
 * Evaluates a NURBS curve and turns it into cubic Bezier segments or a polyline. The methods share
 * the control points, weights and knots, and prepare must run before conversion or sampling: it
 * clamps the knots, sets the start and range pointAt maps t with, and gives each point a weight.
 * toBeziers repeats knots through insertKnot until the control points fall into one group per
 * segment. Where it returns false, flatten can sample instead, with subdivide refining each piece
 * and pointAt summing basis values.
 */
#include "NurbsCurve.h"

#include "DebugLog.h"
#include "LineHelpers.h"

#include <QElapsedTimer>
#include <QVarLengthArray>
#include <QtDebug>

#include <cmath>

namespace {

constexpr double KnotEpsilon = 1e-7;

Point2 toPoint2(const QPointF &p)
{
    return Point2(float(p.x()), float(p.y()));
}

} // namespace

int findKnotSpan(double x, const QVector<double> &values, int lo, int hi)
{
    if (lo < 0)
        lo = 0;
    if (hi > values.size() - 1)
        hi = values.size() - 1;
    if (hi < lo)
        return lo;
    // With 0 0 0 1 2, x = 0 gives 0 and x = 0.5 gives 3. The step back through equal values may
    // pass below lo.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (values.at(mid) == x) {
            int k = mid;
            while (k > 0 && values.at(k - 1) == x)
                --k;
            return k;
        }
        if (x < values.at(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

bool NurbsCurve::isUsable() const
{
    // Exactly control points + degree + 1 knots: with fewer the evaluation runs past the knot
    // vector, with more the curve's range runs past the spans its control points cover, where
    // the basis functions sum to about 0 and the points fly off.
    if (degree < 1 || controlPoints.isEmpty() || qint64(knots.size()) != qint64(controlPoints.size()) + degree + 1)
        return false;
    // A weight of 0 or below has no point on the curve; weights of the wrong count are replaced.
    if (weights.size() == controlPoints.size())
        for (double w : weights)
            if (!(w > 0) || !std::isfinite(w))
                return false;
    return true;
}

void NurbsCurve::prepare(bool periodicCurve)
{
    const int n = knots.size();
    const int p = degree;
    if (p < n) {
        // With degree 2, knots 0 1 2 3 4 5 6 become 2 2 2 3 4 4 4. The degree + 1 equal knots at
        // each end make the curve start and end on its outer control points.
        const double first = knots.at(p);
        const double last = knots.at(n - p - 1);
        for (int i = 0; i < p; ++i) {
            knots[i] = first;
            knots[n - 1 - i] = last;
        }
    }
    periodic = periodicCurve;
    if (!knots.isEmpty()) {
        start = periodic && p < n ? knots.at(p) : knots.first();
        range = knots.last() - start;
    }
    if (weights.size() != controlPoints.size())
        weights = QVector<double>(controlPoints.size(), 1.0);
    if (periodic) {
        for (int i = 0; i < p && i < controlPoints.size() && i < knots.size(); ++i) {
            controlPoints.append(controlPoints.at(i));
            weights.append(weights.at(i));
            knots.append(knots.at(i));
        }
    }
}

bool NurbsCurve::insertKnot(double x)
{
    const int c = controlPoints.size();
    const int p = degree;
    int span = -1;
    // An x equal to a knot falls in the span that ends at the first of that run, so the new knot
    // goes in before its equals. An x at or below the first knot has no span and is refused.
    for (int i = 0; i <= p + c && i + 1 < knots.size(); ++i) {
        if (knots.at(i) < x && x <= knots.at(i + 1)) {
            span = i;
            break;
        }
    }
    // Beyond the last control point's span there is no point to blend (a knot vector longer
    // than the control points need).
    if (span < degree || span >= c)
        return false;
    // For degree 2, knots 0 0 0 2 2 2 and x = 1, span is 2 and alpha is 1/2 for j = 1 and 2, so
    // P0, P1, P2 become P0, (P0 + P1)/2, (P1 + P2)/2, P2.
    QVector<QPointF> points(c + 1);
    QVector<double> w(c + 1);
    for (int j = 0; j <= c; ++j) {
        if (j <= span - p) {
            points[j] = controlPoints.at(j);
            w[j] = weights.at(j);
        } else if (j > span) {
            points[j] = controlPoints.at(j - 1);
            w[j] = weights.at(j - 1);
        } else {
            const double den = j + p < knots.size() ? knots.at(j + p) - knots.at(j) : 0.0;
            const double alpha = den == 0 ? 0.0 : (x - knots.at(j)) / den;
            // span - p < j <= span < c here, so j - 1 and j are control points.
            const QPointF prev = controlPoints.at(j - 1);
            const QPointF cur = controlPoints.at(j);
            const double wPrev = weights.at(j - 1);
            const double wCur = weights.at(j);
            if (alpha == 0) {
                points[j] = prev;
                w[j] = wPrev;
            } else if (alpha == 1) {
                points[j] = cur;
                w[j] = wCur;
            } else {
                points[j] = prev * (1 - alpha) + cur * alpha;
                w[j] = wPrev * (1 - alpha) + wCur * alpha;
            }
        }
    }
    knots.insert(span + 1, x);
    controlPoints = points;
    weights = w;
    return true;
}

bool NurbsCurve::toBeziers()
{
    QElapsedTimer timer;
    timer.start();
    const int p = degree;
    if (p >= 4) {
        if (DebugLogging())
            qDebug() << "degree ==" << p;
        return false;
    }
    if (p < 2 || controlPoints.size() > MaxExactControlPoints || !isUsable())
        return false;
    // With weights of 1 the curve is polynomial, so cubic Beziers can match it; differing weights
    // make it rational.
    for (double w : qAsConst(weights)) {
        if (w != 1.0) {
            if (DebugLogging())
                qDebug() << "non-uniform weights";
            return false;
        }
    }
    const int c0 = controlPoints.size();
    // a is the first non-empty span found; the later ones checked must equal it or be twice as
    // long. Spans 1, 2, 1 pass, while 2, 1 fails because the ratio is 0.5.
    double a = 0;
    bool doubleSpans = false;
    if (c0 > 1) {
        for (int k = 1; k < c0 && k < knots.size(); ++k) {
            const double s = knots.at(k) - knots.at(k - 1);
            if (s <= KnotEpsilon)
                continue;
            if (a == 0) {
                a = s;
                continue;
            }
            if (std::fabs(s - a) < KnotEpsilon)
                continue;
            if (std::fabs(s / a - 2) < KnotEpsilon) {
                doubleSpans = true;
                continue;
            }
            if (DebugLogging())
                qDebug() << "uneven knot spacing, " << a << "vs" << s << "==" << std::fabs(a - s);
            return false;
        }
    }
    if (doubleSpans) {
        // k stays put after an insertion so that the shortened span is checked again: with a = 1,
        // the span from 2 to 4 gets a knot at 3. Knots inserted before a later refusal stay, but
        // they do not change the curve's shape.
        for (int k = 1; k < controlPoints.size() && k < knots.size();) {
            const double s = knots.at(k) - knots.at(k - 1);
            if (s > KnotEpsilon && std::fabs(s - a) > KnotEpsilon && std::fabs(s / a - 2) < KnotEpsilon) {
                if (!insertKnot(knots.at(k - 1) + a))
                    return false;
                continue;
            }
            ++k;
        }
    }
    // Each distinct knot is raised to degree + 1 copies, which gives each segment degree + 1
    // control points of its own. r counts the current run, and k moves with each insertion because
    // the run shifts up by one.
    const int m = p + 1;
    int r = 0;
    for (int k = 0; k < knots.size() - 1; ++k) {
        ++r;
        if (std::fabs(knots.at(k) - knots.at(k + 1)) > KnotEpsilon) {
            const double v = knots.at(k);
            for (; r < m; ++r, ++k)
                if (!insertKnot(v))
                    return false;
            r = 0;
        }
    }
    // The loop above stops before the last knot, so a clamped end counts only degree copies and
    // gets one more. That repeats the last control point, which the grouping below leaves out as
    // an incomplete group.
    if (r > 0) {
        const double v = knots.last();
        for (; r < m; ++r)
            if (!insertKnot(v))
                return false;
    }
    bezierPoints.clear();
    const int c = controlPoints.size();
    if (p == 3) {
        for (int i = 0; i < c - 3; i += 4)
            for (int j = 0; j < 4; ++j)
                bezierPoints.append(toPoint2(controlPoints.at(i + j)));
    } else {
        // A quadratic becomes a cubic with handles two thirds of the way to its middle point:
        // (0,0), (3,3), (6,0) gives (2,2) and (4,2). A middle point within 1e-4 of the chord's
        // midpoint means a straight line, whose handles sit on its ends.
        for (int i = 0; i < c - 2; i += 3) {
            const QPointF p0 = controlPoints.at(i), p1 = controlPoints.at(i + 1), p2 = controlPoints.at(i + 2);
            const QPointF mid = (p0 + p2) / 2;
            const QPointF off = p1 - mid;
            bezierPoints.append(toPoint2(p0));
            if (std::hypot(off.x(), off.y()) >= 1e-4) {
                bezierPoints.append(toPoint2(p0 + (p1 - p0) * (2.0 / 3.0)));
                bezierPoints.append(toPoint2(p2 + (p1 - p2) * (2.0 / 3.0)));
            } else {
                bezierPoints.append(toPoint2(p0));
                bezierPoints.append(toPoint2(p2));
            }
            bezierPoints.append(toPoint2(p2));
        }
    }
    if (DebugLogging())
        qDebug() << "NURBS to Bezier:" << timer.nsecsElapsed() / 1000;
    return true;
}

double NurbsCurve::basis(int i, int d, double u) const
{
    // N(i + j, k) for j = 0..d - k, built up from degree 0 as the Cox-de Boor recursion
    // would, each value computed once.
    if (i < 0 || d < 0 || i + d + 1 >= knots.size())
        return 0.0;
    QVarLengthArray<double, 8> n(d + 1);
    // The spans are half-open, so at the last knot every function is 0 and pointAt(1) finds no
    // point.
    for (int j = 0; j <= d; ++j)
        n[j] = knots.at(i + j) <= u && u < knots.at(i + j + 1) ? 1.0 : 0.0;
    for (int k = 1; k <= d; ++k) {
        for (int j = 0; j <= d - k; ++j) {
            const int ij = i + j;
            const double den1 = knots.at(ij + k) - knots.at(ij);
            const double den2 = knots.at(ij + k + 1) - knots.at(ij + 1);
            const double alpha = std::fabs(den1) < 1e-20 ? 0.0 : (u - knots.at(ij)) / den1;
            const double beta = std::fabs(den2) < 1e-20 ? 0.0 : (knots.at(ij + k + 1) - u) / den2;
            // Ascending j lets one array serve all degrees: n[j + 1] still holds its value of
            // degree k - 1.
            n[j] = alpha * n[j] + beta * n[j + 1];
        }
    }
    return n[0];
}

QPointF NurbsCurve::pointAt(double t) const
{
    const int p = degree;
    const int c = controlPoints.size();
    if (c == 0)
        return QPointF();
    const double u = t * range + start;
    const int k = findKnotSpan(u, knots, 0, knots.size() - p - 1);
    // For degree 3 and u inside the span from knot 5 to knot 6, k is 6 and first is 2, the lowest
    // of the non-zero functions 2 to 5. On a knot the search can start lower, and the loop skips
    // the zeros.
    int first = k <= p ? 0 : k - p - 1;
    while (first < c && basis(first, p, u) == 0)
        ++first;
    if (first >= c)
        first = 0;
    double x = 0, y = 0, s = 0, w = 0;
    for (int i = first; i < c; ++i) {
        const double n = basis(i, p, u);
        if (n == 0)
            break;
        const double wi = i < weights.size() ? weights.at(i) : 1.0;
        x += wi * controlPoints.at(i).x() * n;
        y += wi * controlPoints.at(i).y() * n;
        s += n;
        w += wi * n;
    }
    if (std::fabs(s) < 1e-9) {
        x = y = s = w = 0;
        for (int i = 0; i < c; ++i) {
            const double n = basis(i, p, u);
            if (n == 0)
                continue;
            const double wi = i < weights.size() ? weights.at(i) : 1.0;
            x += wi * controlPoints.at(i).x() * n;
            y += wi * controlPoints.at(i).y() * n;
            s += n;
            w += wi * n;
        }
        if (std::fabs(s) < 1e-9)
            return QPointF();
    }
    const double wf = double(float(w));
    return QPointF(x / wf / s, y / wf / s);
}

void NurbsCurve::flatten(double tolerance, bool closed)
{
    const int n = controlPoints.size();
    if (n == 0)
        return;
    const int pieces = 2 * n;
    const QPointF first = pointAt(0);
    QPointF from = first;
    QPointF to;
    for (int i = 1; i <= pieces; ++i) {
        // The final piece ends on a known point instead of pointAt(1). With 4 control points there
        // are 8 pieces, and i / 2 reaches 4 only at i = 8.
        if (i / 2 < n)
            to = pointAt(double(i) / pieces);
        else
            to = closed ? first : controlPoints.last();
        polyline.append(toPoint2(from));
        subdivide(from, to, double(i - 1) / pieces, double(i) / pieces, tolerance);
        from = to;
    }
    polyline.append(toPoint2(to));
}

void NurbsCurve::subdivide(const QPointF &p0, const QPointF &p1, double t0, double t1, double tolerance, int depth)
{
    const double tm = (t0 + t1) * 0.5;
    const QPointF pm = pointAt(tm);
    bool split = t1 - t0 > 0.33;
    if (!split) {
        const QPointF d = (p0 + p1) * 0.5 - pm;
        if (std::hypot(d.x(), d.y()) <= tolerance) {
            polyline.append(toPoint2(pm));
            return;
        }
        // pm is near the line but away from the chord's middle, so the curve is almost straight
        // here and a point would add nothing.
        if (PointLineDistanceF(pm, p0, p1) <= 0.15 * tolerance)
            return;
        split = true;
    }
    // At a limit the midpoint still goes in, so the list can pass MaxPolylinePoints; only deeper
    // splitting ends.
    if (depth >= MaxDepth || polyline.size() >= MaxPolylinePoints) {
        polyline.append(toPoint2(pm));
        return;
    }
    subdivide(p0, pm, t0, tm, tolerance, depth + 1);
    polyline.append(toPoint2(pm));
    subdivide(pm, p1, tm, t1, tolerance, depth + 1);
}
