#include "PathGeometryText.h"

#include "ShapeFileNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

// A scanner over one compact text, straight on its UTF-16 units; tokens end at the characters
// the caller names. A character outside ASCII is no part of any number.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_pos(text.utf16()), m_end(m_pos + text.size()) {}

    bool atEnd() const { return m_pos >= m_end; }
    int count(char c) const { return int(std::count(m_pos, m_end, char16_t(c))); }
    char peek() const { return atEnd() ? '\0' : narrow(*m_pos); }
    char take() { return atEnd() ? '\0' : narrow(*m_pos++); }
    void skipOneSpace()
    {
        if (!atEnd() && *m_pos == u' ')
            ++m_pos;
    }

    template<typename IsEnd>
    float real(IsEnd isEnd)
    {
        float v = 0.0f;
        if (!shortDecimal(isEnd, v)) {
            char buf[maxTokenLength];
            const char *first = nullptr;
            const char *last = nullptr;
            if (!token(buf, first, last, isEnd))
                return 0.0f;
            const auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
                return 0.0f;
        }
        // Zero handles are left out when writing, so a negative zero would come back positive
        // and change the array's key between two saves.
        return v == 0.0f ? 0.0f : v;
    }

    template<typename IsEnd>
    int integer(IsEnd isEnd)
    {
        int v = 0;
        if (shortInteger(isEnd, v))
            return v;
        char buf[maxTokenLength];
        const char *first = nullptr;
        const char *last = nullptr;
        if (!token(buf, first, last, isEnd))
            return 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return 0;
        return v;
    }

private:
    // Bytes for the units the tests below look at; anything else becomes '?', which no number
    // or terminator holds.
    static char narrow(char16_t u) { return u < 0x80 ? char(u) : '?'; }
    static bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

    // The token up to a terminator, as bytes in buf; false (token consumed) when it is longer
    // than the format allows.
    template<typename IsEnd>
    bool token(char *buf, const char *&first, const char *&last, IsEnd isEnd)
    {
        const char16_t *from = m_pos;
        while (m_pos < m_end && !isEnd(narrow(*m_pos)))
            ++m_pos;
        if (m_pos - from > maxTokenLength)
            return false;
        char *out = buf;
        for (const char16_t *p = from; p < m_pos; ++p)
            *out++ = narrow(*p);
        first = buf;
        last = out;
        // A byte that is no part of a number stops from_chars short of last, which the
        // callers refuse: no separate pass over the token is needed.
        if (first < last && *first == '+')
            ++first;
        return true;
    }

    // The common token, [-]digits[.digits] of at most 15 digits, in one pass; false, with
    // nothing consumed, for any other token.
    template<typename IsEnd>
    bool shortDecimal(IsEnd isEnd, float &out)
    {
        const char16_t *p = m_pos;
        if (!ShapeFileNumbers::readShortDecimal(p, m_end, out) || (p < m_end && !isEnd(narrow(*p))))
            return false;
        m_pos = p;
        return true;
    }

    // [-]digits of at most 9 digits, which an int holds; false, with nothing consumed, for any
    // other token.
    template<typename IsEnd>
    bool shortInteger(IsEnd isEnd, int &out)
    {
        const char16_t *p = m_pos;
        const bool negative = p < m_end && *p == u'-';
        if (negative)
            ++p;
        int value = 0;
        int digits = 0;
        while (p < m_end && isDigit(*p) && digits < 9) {
            value = value * 10 + int(*p++ - u'0');
            ++digits;
        }
        // A tenth digit is left to from_chars, as is anything else.
        if (digits == 0 || (p < m_end && !isEnd(narrow(*p))))
            return false;
        m_pos = p;
        out = negative ? -value : value;
        return true;
    }

    const char16_t *m_pos;
    const char16_t *m_end;
};

// Function objects rather than functions, so that the scanner's loop gets them inlined.
struct EndsVertToken
{
    bool operator()(char u) const { return u == ' ' || u == 'V' || u == 'c' || u == 'S' || u == 'T'; }
};
constexpr EndsVertToken endsVertToken;

struct EndsPrimToken
{
    bool operator()(char u) const { return u == ' ' || u == 'L' || u == 'B' || u == 'N' || u == 'V'; }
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
    Scanner s(text);
    // One vertex per 'V': sized once instead of grown vertex by vertex.
    out.reserve(out.size() + s.count('V'));
    PathVertex v;
    bool open = false;
    while (!s.atEnd()) {
        const char c = s.take();
        if (c == 'V') {
            if (open)
                out.append(v);
            v = PathVertex(Point2(), Point2(0.0f, 0.0f), Point2(0.0f, 0.0f));
            open = true;
            s.skipOneSpace();
            v.pos.x = s.real(endsVertToken);
            s.skipOneSpace();
            v.pos.y = s.real(endsVertToken);
        } else if (c == 'c' && open) {
            const char which = s.peek();
            if (which != '0' && which != '1')
                continue;
            s.take();
            const char axis = s.peek();
            if (axis != 'x' && axis != 'y')
                continue;
            s.take();
            s.skipOneSpace();
            Point2 &cp = which == '0' ? v.cp1 : v.cp2;
            (axis == 'x' ? cp.x : cp.y) = s.real(endsVertToken);
        } else if (c == 'S' && open) {
            v.smooth = 1;
        }
    }
    if (open)
        out.append(v);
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
    Scanner s(text);
    while (!s.atEnd()) {
        const char c = s.take();
        if (c != 'L' && c != 'B')
            continue;
        PathPrim p;
        p.kind = c == 'B' ? PathPrim::Cubic : PathPrim::Line;
        s.skipOneSpace();
        p.start = s.integer(endsPrimToken);
        s.skipOneSpace();
        p.end = s.integer(endsPrimToken);
        if (p.start >= 0 && p.start < vertexCount && p.end >= 0 && p.end < vertexCount)
            out.append(p);
    }
}

} // namespace PathGeometryText
