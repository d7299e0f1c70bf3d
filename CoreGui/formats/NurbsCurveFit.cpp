// A cubic curve through fit points, as drawings that store only fit points mean it.
#include "NurbsCurve.h"

#include <QLineF>

#include <cmath>
#include <map>

namespace {

double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// The direction of v at the length len; false for a vector of no length.
bool scaledTo(QPointF &v, double len)
{
    const double l = length(v);
    if (!(l > 0) || !std::isfinite(l))
        return false;
    v *= len / l;
    return true;
}

// The end tangents' directions from five points at each end (Akima's weights), the first and the
// last chord continued outwards by their differences.
void estimateEndTangents(const QVector<QPointF> &p, QPointF &start, QPointF &end)
{
    const int n = p.size() - 1; // at least 2
    // q[j + 1] holds q_j for j = -1 .. n + 2, q_j = p_j - p_{j-1}.
    QVector<QPointF> q(n + 4);
    for (int j = 1; j <= n; ++j)
        q[j + 1] = p[j] - p[j - 1];
    q[1] = 2 * q[2] - q[3];
    q[n + 2] = 2 * q[n + 1] - q[n];
    q[n + 3] = 2 * q[n + 2] - q[n + 1];
    q[0] = 2 * q[1] - q[2];
    auto tangent = [&](int k) {
        const double v1 = std::fabs(cross(q[k], q[k + 1])), v2 = std::fabs(cross(q[k + 2], q[k + 3]));
        // Straight on both sides: the mean of the two chords.
        const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
        return (1 - alpha) * q[k + 1] + alpha * q[k + 2];
    };
    start = tangent(0);
    end = tangent(n);
}

// The cubic B-spline basis functions that are not zero at u in the span.
void cubicBasis(const QVector<double> &knots, int span, double u, double out[4])
{
    double left[4], right[4];
    out[0] = 1;
    for (int j = 1; j <= 3; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double t = d != 0 ? out[r] / d : 0;
            out[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        out[j] = saved;
    }
}

// Solves the rows (each a few entries beside the diagonal) for the right-hand sides, by Gauss
// elimination with partial pivoting over the band; false when the system is singular.
double entry(const std::map<int, double> &row, int column)
{
    const auto it = row.find(column);
    return it == row.end() ? 0.0 : it->second;
}

bool solveBand(QVector<std::map<int, double>> &rows, QVector<QPointF> &rhs, int band)
{
    const int count = rows.size();
    for (int c = 0; c < count; ++c) {
        int pivot = c;
        for (int r = c + 1; r < std::min(count, c + band + 1); ++r)
            if (std::fabs(entry(rows[r], c)) > std::fabs(entry(rows[pivot], c)))
                pivot = r;
        const double diagonal = entry(rows[pivot], c);
        if (!(std::fabs(diagonal) > 1e-300))
            return false;
        std::swap(rows[c], rows[pivot]);
        std::swap(rhs[c], rhs[pivot]);
        for (int r = c + 1; r < std::min(count, c + band + 1); ++r) {
            auto it = rows[r].find(c);
            if (it == rows[r].end())
                continue;
            const double f = it->second / diagonal;
            rows[r].erase(it);
            for (const auto &e : rows[c])
                if (e.first > c)
                    rows[r][e.first] -= f * e.second;
            rhs[r] -= f * rhs[c];
        }
    }
    for (int c = count - 1; c >= 0; --c) {
        QPointF sum = rhs[c];
        for (const auto &e : rows[c])
            if (e.first > c)
                sum -= e.second * rhs[e.first];
        rhs[c] = sum / entry(rows[c], c);
    }
    return true;
}

} // namespace

bool NurbsCurve::interpolate(const QVector<QPointF> &fitPoints, const QPointF *startTangent, const QPointF *endTangent)
{
    // A point repeated at once adds nothing to the path and would give two equal parameters.
    QVector<QPointF> p;
    for (const QPointF &f : fitPoints) {
        if (!std::isfinite(f.x()) || !std::isfinite(f.y()))
            return false;
        if (p.isEmpty() || f != p.last())
            p.append(f);
    }
    if (p.size() < 2)
        return false;
    const int n = p.size() - 1;
    // Parameters by chord length.
    QVector<double> t(n + 1, 0.0);
    double total = 0;
    for (int k = 1; k <= n; ++k) {
        total += length(p[k] - p[k - 1]);
        t[k] = total;
    }
    if (!(total > 0) || !std::isfinite(total))
        return false;
    for (double &v : t)
        v /= total;
    t[n] = 1;
    // The end derivatives have the length of the fit polyline.
    QPointF d0, dn;
    bool given = startTangent && endTangent;
    if (given) {
        d0 = *startTangent;
        dn = *endTangent;
        given = scaledTo(d0, total) && scaledTo(dn, total);
    }
    if (!given) {
        if (n == 1)
            d0 = dn = p[1] - p[0];
        else
            estimateEndTangents(p, d0, dn);
        if (!scaledTo(d0, total) || !scaledTo(dn, total))
            d0 = dn = (p[n] - p[0]) * (total / std::max(length(p[n] - p[0]), 1e-300));
    }
    // Natural knots: the inner parameters, four times 0 and 1 at the ends; two more control
    // points than fit points carry the end derivatives.
    QVector<double> k(4, 0.0);
    for (int j = 1; j < n; ++j)
        k.append(t[j]);
    k << 1 << 1 << 1 << 1;
    const int count = n + 3;
    QVector<std::map<int, double>> rows(count);
    QVector<QPointF> rhs(count);
    auto basisRow = [&](int row, double u) {
        int span = 3;
        while (span < count - 1 && u >= k[span + 1])
            ++span;
        double b[4];
        cubicBasis(k, span, u, b);
        for (int i = 0; i < 4; ++i)
            if (b[i] != 0)
                rows[row][span - 3 + i] = b[i];
    };
    basisRow(0, 0);
    rhs[0] = p[0];
    rows[1][0] = -1;
    rows[1][1] = 1;
    rhs[1] = d0 * (k[4] / 3);
    for (int j = 1; j < n; ++j) {
        basisRow(j + 1, t[j]);
        rhs[j + 1] = p[j];
    }
    rows[n + 1][n + 1] = -1;
    rows[n + 1][n + 2] = 1;
    rhs[n + 1] = dn * ((1 - k[k.size() - 5]) / 3);
    basisRow(n + 2, 1);
    rhs[n + 2] = p[n];
    if (!solveBand(rows, rhs, 3))
        return false;
    for (const QPointF &c : qAsConst(rhs))
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
            return false;
    degree = 3;
    knots = k;
    controlPoints = rhs;
    weights.clear();
    return true;
}
