// Curve and line helpers run on coordinates straight from imported files.
#include "CubicBezier.h"
#include "LineHelpers.h"
#include "Rect2.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads floats from the input, zero once it runs out.
class FloatReader
{
public:
    FloatReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    float next()
    {
        float v = 0;
        if (m_pos + sizeof v <= m_size) {
            std::memcpy(&v, m_data + m_pos, sizeof v);
            m_pos += sizeof v;
        }
        return v;
    }
    Point2 point() { const float x = next(); return Point2(x, next()); }
    CubicBezier curve() { const Point2 a = point(), b = point(), c = point(); return CubicBezier(a, b, c, point()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The diagnostic lines of flattening and arc fitting would dominate the run time.
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous);
    FloatReader in(data, size);
    const CubicBezier a = in.curve(), b = in.curve();
    const Point2 p = in.point(), q = in.point();
    // Callers pass fixed tolerances of their own; only the geometry comes from files.
    const float tolerance = 0.001f;

    QVector<Point2> points;
    QVector<float> params;
    IntersectBeziers(a, b, tolerance, points, params);
    SelfIntersectBezier(a, tolerance, points, params);
    SegmentCrossesBezier(p, q, b, points, params);
    if (points.size() != params.size())
        __builtin_trap();

    QVector<Point2> flat;
    FlattenCubicBezier(a.p0, a.p1, a.p2, a.p3, tolerance, flat);
    if (flat.size() > 1025)
        __builtin_trap();
    int splits = 0;
    p.isNearBezier(b, 0.5f, splits);

    Point2 centre;
    float radius = 0, error = 0;
    FitCircle(flat, centre, radius, error);
    FitArcToCubicFloat(a.p0, a.p1, a.p2, a.p3, centre, radius);
    QVector<Point2> arc;
    AppendArcBeziers(p, in.next(), in.next(), in.next(), arc);
    if (arc.size() > 4 * 5)
        __builtin_trap();

    float gap = 0;
    SegmentGapX(a.p0, a.p3, b.p0, b.p3, gap);
    SegmentIntersectsRect(p, q, Rect2(b.p0, b.p3));
    CubicRootsInUnitRange(in.next(), in.next(), in.next(), in.next());
    return 0;
}
