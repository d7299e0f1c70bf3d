#include "PathGeometryText.h"

#include "ShapeFileNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace PathGeometryText {

namespace {

constexpr int maxTokenLength = 31;

void appendNumber(QString &out, float value)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, double(value),
                                 std::chars_format::general, 8);
    out.append(QLatin1String(buf, int(r.ptr - buf)));
}

void appendInt(QString &out, int value)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(QLatin1String(buf, int(r.ptr - buf)));
}

// Readers straight on the UTF-16 units of one compact text, moving p past what they read;
// tokens end at the units isEnd names. A unit outside ASCII is no part of any number.

char narrow(char16_t u)
{
    return u < 0x80 ? char(u) : '?';
}

void skipOneSpace(const char16_t *&p, const char16_t *end)
{
    if (p < end && *p == u' ')
        ++p;
}

// How many units are one of units: the vertices and primitives of a list are counted before
// they are read, so that the vector is sized once. Sixteen-bit counts over blocks too short to
// overflow them let the loop work on twice as many units per step.
template<typename... Units>
int countOf(const char16_t *p, const char16_t *end, Units... units)
{
    int n = 0;
    while (p < end) {
        const char16_t *const blockEnd = end - p > 0xffff ? p + 0xffff : end;
        quint16 block = 0;
        for (; p < blockEnd; ++p)
            block += ((*p == units) + ...);
        n += block;
    }
    return n;
}

// The token up to a terminator through from_chars; 0 for a token longer than the format allows
// (it is consumed), one that does not read whole or, for a real, one that is not finite. Out of
// line: the common forms never come here.
template<typename T, typename IsEnd>
Q_NEVER_INLINE T readToken(const char16_t *&p, const char16_t *end, IsEnd isEnd)
{
    const char16_t *from = p;
    while (p < end && !isEnd(*p))
        ++p;
    if (p - from > maxTokenLength)
        return T(0);
    char buf[maxTokenLength];
    char *last = buf;
    for (const char16_t *q = from; q < p; ++q)
        *last++ = narrow(*q);
    // A byte that is no part of a number stops from_chars short of last, which is refused: no
    // separate pass over the token is needed.
    const char *first = buf;
    if (first < last && *first == '+')
        ++first;
    T v = T(0);
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last)
        return T(0);
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v))
            return T(0);
    }
    return v;
}

// The common [-]digits[.digits] form in one pass, anything else through from_chars.
template<typename IsEnd>
float readReal(const char16_t *&p, const char16_t *end, IsEnd isEnd)
{
    float v = 0.0f;
    const char16_t *q = p;
    if (ShapeFileNumbers::readShortDecimal(q, end, v) && (q == end || isEnd(*q)))
        p = q;
    else
        v = readToken<float>(p, end, isEnd);
    // Zero handles are left out when writing, so a negative zero would come back positive
    // and change the array's key between two saves.
    return v == 0.0f ? 0.0f : v;
}

// [-]digits of at most nine digits, which an int holds, in one pass; anything else through
// from_chars.
template<typename IsEnd>
int readInt(const char16_t *&p, const char16_t *end, IsEnd isEnd)
{
    const char16_t *q = p;
    const bool negative = q < end && *q == u'-';
    if (negative)
        ++q;
    quint64 value = 0;
    const char16_t *const digitsEnd = ShapeFileNumbers::Detail::scanDigits(q, end, value);
    const qptrdiff digits = digitsEnd - q;
    // A tenth digit is left to from_chars, as is anything else.
    if (digits > 0 && digits <= 9 && (digitsEnd == end || isEnd(*digitsEnd))) {
        p = digitsEnd;
        return negative ? -int(value) : int(value);
    }
    return readToken<int>(p, end, isEnd);
}

// Function objects rather than functions, so that the readers' loops get them inlined.
struct EndsVertToken
{
    bool operator()(char16_t u) const
    {
        return u == u' ' || u == u'V' || u == u'c' || u == u'S' || u == u'T';
    }
};
constexpr EndsVertToken endsVertToken;

struct EndsPrimToken
{
    bool operator()(char16_t u) const
    {
        return u == u' ' || u == u'L' || u == u'B' || u == u'N' || u == u'V';
    }
};
constexpr EndsPrimToken endsPrimToken;

bool isLineLoop(const QVector<PathPrim> &prims, int n, bool closed)
{
    if (n <= 0 || prims.size() != (closed ? n : n - 1))
        return false;
    for (int i = 0; i < prims.size(); ++i) {
        const PathPrim &p = prims.at(i);
        const int end = (closed && i == n - 1) ? 0 : i + 1;
        if (p.kind != PathPrim::Line || p.start != i || p.end != end)
            return false;
    }
    return true;
}

} // namespace

QString vertList(const QVector<PathVertex> &verts)
{
    QString out;
    out.reserve(verts.size() * 25);
    for (const PathVertex &v : verts) {
        out.append(QLatin1Char('V'));
        appendNumber(out, v.pos.x);
        out.append(QLatin1Char(' '));
        appendNumber(out, v.pos.y);
        if (v.cp1.x != 0.0f) {
            out.append(QLatin1String("c0x"));
            appendNumber(out, v.cp1.x);
        }
        if (v.cp1.y != 0.0f) {
            out.append(QLatin1String("c0y"));
            appendNumber(out, v.cp1.y);
        }
        if (v.cp2.x != 0.0f) {
            out.append(QLatin1String("c1x"));
            appendNumber(out, v.cp2.x);
        }
        if (v.cp2.y != 0.0f) {
            out.append(QLatin1String("c1y"));
            appendNumber(out, v.cp2.y);
        }
        if (v.smooth)
            out.append(QLatin1Char('S'));
    }
    return out;
}

QString primList(const QVector<PathPrim> &prims, int vertexCount)
{
    if (isLineLoop(prims, vertexCount, true))
        return QStringLiteral("LineClosed");
    if (isLineLoop(prims, vertexCount, false))
        return QStringLiteral("LineOpen");
    QString out;
    out.reserve(prims.size() * 12);
    for (const PathPrim &p : prims) {
        out.append(p.kind == PathPrim::Cubic ? QLatin1Char('B') : QLatin1Char('L'));
        appendInt(out, p.start);
        out.append(QLatin1Char(' '));
        appendInt(out, p.end);
    }
    return out;
}

void parseVertList(QStringView text, QVector<PathVertex> &out)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // Every 'V' reaches the loop below and starts one vertex: no number or handle reads past
    // one. The vertices are then written in place instead of appended one by one.
    const int count = countOf(p, end, u'V');
    if (count == 0)
        return;
    const int first = out.size();
    // Reserved first: growing by resize alone would round the capacity up.
    out.reserve(first + count);
    out.resize(first + count);
    PathVertex *next = out.data() + first;
    PathVertex *const last = next + count;
    PathVertex *v = nullptr;
    while (p < end) {
        const char16_t c = *p++;
        if (c == u'V') {
            if (next == last)
                break;
            v = next++;
            *v = PathVertex(Point2(), Point2(0.0f, 0.0f), Point2(0.0f, 0.0f));
            skipOneSpace(p, end);
            v->pos.x = readReal(p, end, endsVertToken);
            skipOneSpace(p, end);
            v->pos.y = readReal(p, end, endsVertToken);
        } else if (c == u'c' && v) {
            if (p == end || (*p != u'0' && *p != u'1'))
                continue;
            Point2 &cp = *p++ == u'0' ? v->cp1 : v->cp2;
            if (p == end || (*p != u'x' && *p != u'y'))
                continue;
            float &axis = *p++ == u'x' ? cp.x : cp.y;
            skipOneSpace(p, end);
            // One digit alone: the filler handle "1" of every vertex that only lines use.
            const unsigned digit = p < end ? unsigned(*p) - u'0' : 10u;
            if (digit < 10u && (p + 1 == end || endsVertToken(p[1]))) {
                ++p;
                axis = float(digit);
            } else {
                axis = readReal(p, end, endsVertToken);
            }
        } else if (c == u'S' && v) {
            v->smooth = 1;
        }
    }
}

void parsePrimList(QStringView text, int vertexCount, QVector<PathPrim> &out)
{
    const QStringView trimmed = text.trimmed();
    const bool closed = trimmed == QLatin1String("LineClosed");
    if (closed || trimmed == QLatin1String("LineOpen")) {
        const int n = closed ? vertexCount : vertexCount - 1;
        out.reserve(out.size() + std::max(n, 0));
        for (int i = 0; i < n; ++i)
            out.append(PathPrim{PathPrim::Line, i, (i + 1 < vertexCount) ? i + 1 : 0});
        return;
    }
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // At most one primitive per 'L' or 'B'; those naming missing vertices are dropped after.
    const int count = countOf(p, end, u'L', u'B');
    if (count == 0)
        return;
    const int first = out.size();
    out.reserve(first + count);
    out.resize(first + count);
    PathPrim *const begin = out.data() + first;
    PathPrim *next = begin;
    while (p < end) {
        const char16_t c = *p++;
        if (c != u'L' && c != u'B')
            continue;
        PathPrim prim;
        prim.kind = c == u'B' ? PathPrim::Cubic : PathPrim::Line;
        skipOneSpace(p, end);
        prim.start = readInt(p, end, endsPrimToken);
        skipOneSpace(p, end);
        prim.end = readInt(p, end, endsPrimToken);
        if (prim.start >= 0 && prim.start < vertexCount && prim.end >= 0 && prim.end < vertexCount)
            *next++ = prim;
    }
    out.resize(first + int(next - begin));
}

} // namespace PathGeometryText
