#include "PathGeometryText.h"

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

// A scanner over one compact text, as Latin-1 bytes (a character outside Latin-1 becomes '?',
// which no number holds); tokens end at the characters the caller names.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_bytes(latin1Bytes(text)), m_pos(m_bytes.constData()),
                                         m_end(m_pos + m_bytes.size()) {}

    bool atEnd() const { return m_pos >= m_end; }
    int count(char c) const { return int(std::count(m_pos, m_end, c)); }
    char peek() const { return atEnd() ? '\0' : *m_pos; }
    char take() { return atEnd() ? '\0' : *m_pos++; }
    void skipOneSpace()
    {
        if (peek() == ' ')
            ++m_pos;
    }

    // The token up to a terminator; false (token consumed) when it is longer than the format
    // allows.
    template<typename IsEnd>
    bool token(const char *&first, const char *&last, IsEnd isEnd)
    {
        first = m_pos;
        while (m_pos < m_end && !isEnd(*m_pos))
            ++m_pos;
        last = m_pos;
        if (last - first > maxTokenLength)
            return false;
        // A byte that is no part of a number stops from_chars short of last, which the
        // callers refuse: no separate pass over the token is needed.
        if (first < last && *first == '+')
            ++first;
        return true;
    }

    template<typename IsEnd>
    float real(IsEnd isEnd)
    {
        const char *first = nullptr;
        const char *last = nullptr;
        if (!token(first, last, isEnd))
            return 0.0f;
        float v = 0.0f;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
            return 0.0f;
        // Zero handles are left out when writing, so a negative zero would come back positive
        // and change the array's key between two saves.
        return v == 0.0f ? 0.0f : v;
    }

    template<typename IsEnd>
    int integer(IsEnd isEnd)
    {
        const char *first = nullptr;
        const char *last = nullptr;
        if (!token(first, last, isEnd))
            return 0;
        int v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return 0;
        return v;
    }

private:
    // The text as bytes in an array kept between scans (one scanner at a time per thread): a
    // load scans thousands of lists, and a fresh array for each was a good part of its time.
    static const QByteArray &latin1Bytes(QStringView text)
    {
        thread_local QByteArray bytes;
        if (bytes.capacity() < int(text.size()))
            bytes.reserve(int(text.size()));
        bytes.resize(int(text.size()));
        char *out = bytes.data();
        for (const QChar c : text)
            *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
        return bytes;
    }

    const QByteArray &m_bytes;
    const char *m_pos;
    const char *m_end;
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
