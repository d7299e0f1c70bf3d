// SVG path data: the command letters and numbers of the "d" attribute and elliptic arcs.
#include "SVGTranslator.h"

#include "PathShape.h"

#include <QVector>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Builds the shapes of one path element, one for each subpath, each point mapped by the transform.
class PathBuilder
{
public:
    // The transform is copied but the list is held by reference, so it must outlive the builder.
    // The shapes put in it are allocated here and left to the list's owner.
    PathBuilder(const Transform2 &t, QVector<PathShape *> &out) : t(t), out(out) {}

    // Stays true once a move has been read, also after a close, when the current point is the
    // subpath's start.
    bool hasCurrent() const { return started; }
    Point2 current() const { return cur; }

    void moveTo(Point2 p)
    {
        // The flush delivers the previous subpath and empties the vertex list, so the new vertex
        // gets index 0.
        flush(false);
        verts.append(PathVertex(t.map(p)));
        startIndex = currentIndex = verts.size() - 1;
        start = cur = p;
        started = true;
        pendingStart = false;
    }
    // A line to where the outline already is adds nothing: no mark of no length.
    void lineTo(Point2 p)
    {
        // Must come before currentIndex is used: after a close it opens the new subpath, and
        // without it the line would be attached to the closed outline. A current point must exist
        // already, which readSvgPathData checks.
        beginSegment();
        // The mapped points are compared, so points that differ only in path units may coincide.
        // The current point moves on all the same, because relative commands count from it.
        if (t.map(p) == verts[currentIndex].pos) {
            cur = p;
            return;
        }
        appendLine(p);
    }
    void appendLine(Point2 p)
    {
        verts.append(PathVertex(t.map(p)));
        prims.append(prim(PathPrim::Line, currentIndex, verts.size() - 1));
        currentIndex = verts.size() - 1;
        cur = p;
    }
    void cubicTo(Point2 c1, Point2 c2, Point2 p)
    {
        beginSegment();
        const Point2 from = verts[currentIndex].pos;
        const Point2 m1 = t.map(c1), m2 = t.map(c2), end = t.map(p);
        // Control points on their ends make a straight segment.
        if ((m1 - from).length() < 1e-4f && (end - m2).length() < 1e-4f) {
            appendLine(p);
            return;
        }
        // The first control point is kept on the start vertex as cp1, the second on the end vertex
        // as cp2. A vertex between two curves thus carries the handles of both.
        verts[currentIndex].cp1 = m1;
        PathVertex v(end);
        v.cp2 = m2;
        verts.append(v);
        prims.append(prim(PathPrim::Cubic, currentIndex, verts.size() - 1));
        currentIndex = verts.size() - 1;
        cur = p;
    }
    void close()
    {
        // A second close in a row, or one before any move, does nothing.
        if (!started || pendingStart)
            return;
        // The indices are equal when no segment followed the move; prims is then empty and
        // prims.last() below would be invalid.
        if (currentIndex != startIndex) {
            // For "M0 0 L10 0 L10 10 Z" the closing line adds vertex 3 at the start point. It is
            // then removed and the line ends on vertex 0, which leaves three vertices and three
            // segments.
            if (!(cur == start))
                appendLine(start);
            // The last segment ends on the subpath's own first vertex, so the outline is closed.
            PathPrim &last = prims.last();
            if (last.end == verts.size() - 1 && last.end != startIndex) {
                // The closing curve's incoming handle sits on the duplicate vertex and must move
                // to the first one before the duplicate goes.
                verts[startIndex].cp2 = verts.last().cp2;
                verts.removeLast();
                last.end = startIndex;
            }
        }
        currentIndex = startIndex;
        cur = start;
        // A segment after the close starts a new subpath at the same point.
        pendingStart = true;
    }
    // Must be called after the last command, or the last subpath is never delivered.
    void finish() { flush(true); }

private:
    static PathPrim prim(int kind, int a, int b)
    {
        PathPrim p;
        p.kind = kind;
        p.start = a;
        p.end = b;
        return p;
    }
    void beginSegment()
    {
        if (pendingStart)
            moveTo(start);
    }
    // The subpath built so far becomes a shape of its own; a move that no segment followed
    // leaves nothing. A subpath that ends within 0.001 mm of its start is closed: by the next
    // move on its first vertex, at the end of the data by a gap closing.
    void flush(bool atEnd)
    {
        if (!prims.isEmpty()) {
            const int first = prims.first().start, last = prims.last().end;
            // After a close both indices are already the same, so this only concerns outlines that
            // return to their start without one.
            if (!atEnd && last != first && (verts[last].pos - verts[first].pos).length() < 0.001f) {
                verts[first].cp2 = verts[last].cp2;
                prims.last().end = first;
                if (last == verts.size() - 1) {
                    // Only the last vertex in the list can go, as removing another would shift the
                    // indices held by the segments, and only when no segment still refers to it.
                    bool used = false;
                    for (const PathPrim &q : prims)
                        used = used || q.start == last || q.end == last;
                    if (!used)
                        verts.removeLast();
                }
            }
            auto *shape = new PathShape;
            // Swapping hands the lists over without copying them.
            shape->verts.edit().swap(verts);
            shape->prims.edit().swap(prims);
            if (atEnd)
                shape->closeGaps(0.001f, false);
            out.append(shape);
        }
        // This also discards the lone vertex of a move that had no segment.
        verts.clear();
        prims.clear();
        startIndex = currentIndex = -1;
    }

    Transform2 t;
    QVector<PathShape *> &out;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    // Both are indices into verts, -1 while it is empty: the subpath's first vertex and the one
    // the next segment leaves from.
    int startIndex = -1;
    int currentIndex = -1;
    // Kept in path units, before the transform, because relative commands and the closing line are
    // worked out there; verts holds mapped points.
    Point2 start;
    Point2 cur;
    bool started = false;
    bool pendingStart = false;
};

// Reads numbers and flags of path data, separated by blanks and at most one comma.
class PathTokens
{
public:
    explicit PathTokens(const QString &text) : s(text) {}

    void skipSeparators()
    {
        while (i < s.size() && (s[i].isSpace() || s[i] == QLatin1Char(',')))
            ++i;
    }
    bool atEnd()
    {
        skipSeparators();
        return i >= s.size();
    }
    bool atCommand()
    {
        skipSeparators();
        // The letter e belongs to exponents and is no path command, so it does not count as one.
        return i < s.size() && s[i].isLetter() && s[i] != QLatin1Char('e') && s[i] != QLatin1Char('E');
    }
    // Call only after atCommand returned true, which has skipped the separators and checked the
    // bound.
    QChar takeCommand() { return s[i++]; }
    // Scans by hand to find where a number ends, since path data may leave out separators:
    // "10-5.5.5" reads as 10, -5.5 and .5.
    bool number(float &out)
    {
        skipSeparators();
        const int begin = i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        int digits = 0;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
            ++digits;
        }
        if (i < s.size() && s[i] == QLatin1Char('.')) {
            ++i;
            while (i < s.size() && s[i].isDigit()) {
                ++i;
                ++digits;
            }
        }
        // A sign or a point alone is no number, and the position goes back to before it.
        if (digits == 0) {
            i = begin;
            return false;
        }
        if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
            // Looks ahead with j, so the e is taken only when digits follow it.
            int j = i + 1;
            if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                ++j;
            if (j < s.size() && s[j].isDigit()) {
                while (j < s.size() && s[j].isDigit())
                    ++j;
                i = j;
            }
        }
        bool ok = false;
        const double v = s.midRef(begin, i - begin).toDouble(&ok);
        out = float(v);
        // The test is on the float, as a value like 1e39 fits a double but not a float.
        return ok && std::isfinite(out);
    }
    bool flag(bool &out)
    {
        // A flag is one character and may touch what follows: "0110" is the flags 0 and 1 and then
        // the number 10, where number would take it whole.
        skipSeparators();
        if (i < s.size() && (s[i] == QLatin1Char('0') || s[i] == QLatin1Char('1'))) {
            out = s[i++] == QLatin1Char('1');
            return true;
        }
        return false;
    }

private:
    // A reference, so the text must live as long as the reader.
    const QString &s;
    int i = 0;
};

double vectorAngle(double ux, double uy, double vx, double vy)
{
    // The signed angle from u to v, from -Pi to Pi, out of their cross and dot products; the
    // lengths of the vectors do not matter.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

} // namespace

// Appends three points for each cubic: two control points and the end. The start p0 is not among
// them. The radii must not be zero, as they are divided by; readSvgPathData draws such arcs as
// lines.
void appendSvgArc(Point2 p0, float rxIn, float ryIn, float angleDegrees, bool largeArc, bool sweep, Point2 p1,
                  QVector<Point2> &out)
{
    const double phi = double(angleDegrees) * Pi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    const double dx2 = (double(p0.x) - p1.x) / 2, dy2 = (double(p0.y) - p1.y) / 2;
    // The work is done in a frame turned by the ellipse's angle with its origin midway between the
    // ends, so p0 is (x1p, y1p) and p1 its negative.
    const double x1p = c * dx2 + s * dy2;
    const double y1p = -s * dx2 + c * dy2;
    double rx = std::fabs(double(rxIn)), ry = std::fabs(double(ryIn));
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Radii too small to reach both ends are enlarged until they just do: for ends 10 apart and
    // radius 3, lambda is 25/9 and the radius becomes 5, a half circle.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Rounding can leave num slightly below zero, where the root would give NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses pass through both ends, and the flags choose between their centres. From (10,
    // 0) to (0, 10) with radius 10, no large arc and sweep set, coef stays 1 and the centre is (0,
    // 0).
    if (largeArc == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = c * cxp - s * cyp + (double(p0.x) + p1.x) / 2;
    const double cy = s * cxp + c * cyp + (double(p0.y) + p1.y) / 2;
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double theta = vectorAngle(1, 0, ux, uy);
    double delta = vectorAngle(ux, uy, vx, vy);
    // The angle found is the shorter way round; sweep fixes the direction. A turn of 90 degrees
    // becomes -270 without sweep.
    if (!sweep && delta > 0)
        delta -= 2 * Pi;
    else if (sweep && delta < 0)
        delta += 2 * Pi;
    // Quarter turns at most, so each cubic stays within a hair of the ellipse.
    const int n = std::max(1, int(std::ceil(std::fabs(delta) / (Pi / 2) - 1e-6)));
    const double step = delta / n;
    // The handle length on a unit circle, about 0.5523 for a quarter turn; it is negative for a
    // negative step, so the handles follow the direction. The quarter arc above gets control
    // points near (10, 5.52) and (5.52, 10).
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    // Takes a point of the unit circle to the ellipse: scaled by the radii, turned, then moved to
    // the centre.
    auto map = [&](double x, double y) {
        return Point2(float(cx + rx * c * x - ry * s * y), float(cy + rx * s * x + ry * c * y));
    };
    for (int j = 0; j < n; ++j) {
        const double a = theta + j * step, b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        out.append(map(ca - k * sa, sa + k * ca));
        out.append(map(cb + k * sb, sb - k * cb));
        // The last point is p1 itself, not a computed one, so rounding leaves no gap before the
        // next segment.
        out.append(j == n - 1 ? p1 : map(cb, sb));
    }
}

bool readSvgPathData(const QString &data, const Transform2 &t, QVector<PathShape *> &shapes)
{
    PathBuilder b(t, shapes);
    PathTokens tok(data);
    QChar cmd;
    Point2 lastControl;
    QChar lastKind; // 'C' or 'Q' after a cubic or quadratic, for the reflected control point
    bool ok = true;
    while (!tok.atEnd()) {
        // The command is kept from one round to the next, so numbers without a letter repeat it.
        if (tok.atCommand())
            cmd = tok.takeCommand();
        else if (cmd.isNull()) {
            ok = false;
            break;
        }
        const bool rel = cmd.isLower();
        const QChar up = cmd.toUpper();
        // A relative move at the very start has no current point and counts from the origin.
        const Point2 base = rel && b.hasCurrent() ? b.current() : Point2();
        if (up != QLatin1Char('M') && !b.hasCurrent()) {
            // A path must begin with a move; nothing else has a start vertex.
            ok = false;
            break;
        }
        float v[7];
        // Stops at the first number that fails and leaves the rest of v unset, so a false result
        // must end the reading before v is used.
        auto numbers = [&](int n) {
            for (int j = 0; j < n; ++j)
                if (!tok.number(v[j]))
                    return false;
            return true;
        };
        // Stays null unless this command is a curve. Stored in lastKind at the end, it stops S and
        // T from reflecting a control point across other commands.
        QChar kind;
        if (up == QLatin1Char('Z')) {
            b.close();
            // Close takes no numbers, so it must not be repeated by them. The continue below skips
            // the end of the loop, hence lastKind is reset here.
            cmd = QChar();
            lastKind = kind;
            // A number right after Z has no command.
            if (!tok.atEnd() && !tok.atCommand()) {
                ok = false;
                break;
            }
            continue;
        }
        if (up == QLatin1Char('M')) {
            if (!numbers(2)) { ok = false; break; }
            b.moveTo(base + Point2(v[0], v[1]));
            // Further pairs after a move are lines: "m1 1 2 0 0 2" is a move and two relative
            // lines.
            cmd = rel ? QLatin1Char('l') : QLatin1Char('L');
        } else if (up == QLatin1Char('L')) {
            if (!numbers(2)) { ok = false; break; }
            b.lineTo(base + Point2(v[0], v[1]));
        } else if (up == QLatin1Char('H')) {
            if (!numbers(1)) { ok = false; break; }
            b.lineTo(Point2(rel ? b.current().x + v[0] : v[0], b.current().y));
        } else if (up == QLatin1Char('V')) {
            if (!numbers(1)) { ok = false; break; }
            b.lineTo(Point2(b.current().x, rel ? b.current().y + v[0] : v[0]));
        } else if (up == QLatin1Char('C')) {
            if (!numbers(6)) { ok = false; break; }
            const Point2 c1 = base + Point2(v[0], v[1]), c2 = base + Point2(v[2], v[3]);
            const Point2 end = base + Point2(v[4], v[5]), p0 = b.current();
            // A cubic whose every point is the current point draws nothing.
            if (!(c1 == p0 && c2 == p0 && end == p0))
                b.cubicTo(c1, c2, end);
            lastControl = c2;
            kind = QLatin1Char('C');
        } else if (up == QLatin1Char('S')) {
            if (!numbers(4)) { ok = false; break; }
            const Point2 p = b.current();
            // With the current point (10, 0) and the last control point (8, 3), the reflected one
            // is (12, -3).
            const Point2 c1 = lastKind == QLatin1Char('C') ? p * 2.0f - lastControl : p;
            const Point2 c2 = base + Point2(v[0], v[1]);
            b.cubicTo(c1, c2, base + Point2(v[2], v[3]));
            lastControl = c2;
            kind = QLatin1Char('C');
        } else if (up == QLatin1Char('Q') || up == QLatin1Char('T')) {
            const bool smooth = up == QLatin1Char('T');
            if (!numbers(smooth ? 2 : 4)) { ok = false; break; }
            const Point2 p0 = b.current();
            const Point2 q = smooth ? (lastKind == QLatin1Char('Q') ? p0 * 2.0f - lastControl : p0)
                                    : base + Point2(v[0], v[1]);
            const Point2 p = smooth ? base + Point2(v[0], v[1]) : base + Point2(v[2], v[3]);
            // The exact cubic of a quadratic has its control points two thirds of the way from
            // each end to q: for (0, 0), (3, 3) and (6, 0) they are (2, 2) and (4, 2).
            b.cubicTo(p0 + (q - p0) * (2.0f / 3.0f), p + (q - p) * (2.0f / 3.0f), p);
            // Keeps the quadratic's own control point, as that is what a following T reflects, not
            // those of the cubic.
            lastControl = q;
            kind = QLatin1Char('Q');
        } else if (up == QLatin1Char('A')) {
            bool large = false, sweep = false;
            if (!tok.number(v[0]) || !tok.number(v[1]) || !tok.number(v[2]) || !tok.flag(large) || !tok.flag(sweep)
                || !tok.number(v[3]) || !tok.number(v[4])) {
                ok = false;
                break;
            }
            const Point2 p0 = b.current();
            const Point2 p = base + Point2(v[3], v[4]);
            // Measured after the transform, so whether a chord is too short is judged at the size
            // of the result.
            const float chord = (t.map(p) - t.map(p0)).length();
            if (p == p0) {
                // An arc to its own start draws nothing.
            } else if (v[0] == 0 || v[1] == 0 || chord < 0.01f
                       || (!large && v[0] > 10000.0f * chord && v[1] > 10000.0f * chord)) {
                // No radius, a chord too short to bend, or radii so large the arc is flat.
                b.lineTo(p);
            } else {
                QVector<Point2> pts;
                appendSvgArc(p0, v[0], v[1], v[2], large, sweep, p, pts);
                for (int j = 0; j + 2 < pts.size(); j += 3)
                    b.cubicTo(pts[j], pts[j + 1], pts[j + 2]);
            }
        } else {
            ok = false;
            break;
        }
        lastKind = kind;
    }
    // Also reached after an error, so the shapes read before the bad command are still delivered
    // while the result is false.
    b.finish();
    return ok;
}
