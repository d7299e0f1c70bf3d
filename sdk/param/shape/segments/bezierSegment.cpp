#include "shape/segments/bezierSegment.h"

#include "SeriArray.h"
#include "SeriError.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "shape/MapPoint.h"
#include "string/JsonTag.h"

#include <cassert>
#include <utility>

namespace {

constexpr SdkError kBezierParseFailed = SdkError_ParseFailed;

// count consecutive doubles as a JSON array of that many numbers.
SdkError bezierNumbers(SeriArray &into, const double *values, std::size_t count)
{
    SeriArray array(utils::JsonSave::instance);
    array.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const SdkError code = array.add(values[i]);
        if (code != SdkError_Ok)
            return code;
    }
    return into.addSeriArray(std::move(array));
}

std::uint64_t bezierClamped(std::uint64_t degree)
{
    return degree <= BezierSegment::g_maxDegree ? degree : BezierSegment::g_maxDegree;
}

} // namespace

const std::uint64_t BezierSegment::g_maxDegree = 3;

BezierSegment::BezierSegment() : SegmentBase(SegmentType_Bezier) {}

BezierSegment::BezierSegment(std::uint64_t n, const Point &p0, const Point &p1, const Point &p2, const Point &p3)
    : SegmentBase(SegmentType_Bezier), degree(n), points{p0, p1, p2, p3}
{
    assert(degree <= g_maxDegree);
    degree = bezierClamped(degree);
}

BezierSegment::~BezierSegment() = default;

void BezierSegment::setDegree(std::uint64_t n)
{
    if (n <= g_maxDegree)
        degree = n;
}

std::size_t BezierSegment::slotOf(std::size_t index) const
{
    const std::size_t top = static_cast<std::size_t>(bezierClamped(degree));
    return index <= top ? index : top;
}

BezierSegment::Point &BezierSegment::operator[](std::size_t index)
{
    assert(degree != 0 && degree <= g_maxDegree && index <= degree);
    return points[slotOf(index)];
}

BezierSegment::Point BezierSegment::operator[](std::size_t index) const
{
    assert(degree != 0 && degree <= g_maxDegree && index <= degree);
    return points[slotOf(index)];
}

BezierSegment::Point &BezierSegment::firstPoint()
{
    assert(degree != 0 && degree <= g_maxDegree);
    return points[0];
}

BezierSegment::Point BezierSegment::firstPoint() const
{
    assert(degree != 0 && degree <= g_maxDegree);
    return points[0];
}

BezierSegment::Point &BezierSegment::lastPoint()
{
    assert(degree != 0 && degree <= g_maxDegree);
    return points[slotOf(static_cast<std::size_t>(degree))];
}

BezierSegment::Point BezierSegment::lastPoint() const
{
    assert(degree != 0 && degree <= g_maxDegree);
    return points[slotOf(static_cast<std::size_t>(degree))];
}

BezierSegment::Point *BezierSegment::data() { return points; }

const BezierSegment::Point *BezierSegment::data() const { return points; }

std::size_t BezierSegment::size() const { return static_cast<std::size_t>(degree) + 1; }

void BezierSegment::reverse()
{
    switch (degree) {
    case 1:
        std::swap(points[0], points[1]);
        break;
    case 2:
        std::swap(points[0], points[2]);
        break;
    case 3:
        std::swap(points[0], points[3]);
        std::swap(points[1], points[2]);
        break;
    default:
        break;
    }
}

BezierSegment &BezierSegment::postTransform(const Matrix2d &m)
{
    const std::size_t top = static_cast<std::size_t>(bezierClamped(degree));
    for (std::size_t i = 0; i <= top; ++i)
        mapPoint(m, points[i]);
    return *this;
}

BezierSegment BezierSegment::postTransform(const Matrix2d &m) const
{
    BezierSegment copy(*this);
    copy.postTransform(m);
    return copy;
}

SdkError BezierSegment::load(const SeriObject &obj)
{
    SeriArray entries(utils::JsonLoad::instance);
    std::uint64_t read = degree;
    SdkError code = obj.get("degree", read);
    if (code != SdkError_Ok) {
        if (param::stopsOn(code))
            return code;
        // The degree then follows from the number of points.
        code = obj.getSeriArray("points", entries);
        if (code != SdkError_Ok) {
            if (param::stopsOn(code))
                return code;
            entries = SeriArray(utils::JsonLoad::instance);
        }
        const std::size_t count = code == SdkError_Ok ? entries.size() : 0;
        if (count < 1 || count > g_maxDegree + 1)
            return kBezierParseFailed;
        degree = count - 1;
    } else {
        if (read <= g_maxDegree)
            degree = read;
        code = obj.getSeriArray("points", entries);
        if (code != SdkError_Ok)
            return param::stopsOn(code) ? code : SdkError_Ok;
        if (read > g_maxDegree || entries.size() != read + 1)
            return kBezierParseFailed;
    }

    for (std::size_t i = 0; i <= degree; ++i) {
        SeriArray entry(utils::JsonLoad::instance);
        code = entries.getSeriArray(i, entry);
        if (code != SdkError_Ok) {
            if (param::stopsOn(code))
                return code;
            continue;
        }
        double *const coordinates[2] = {&points[i].x, &points[i].y};
        const std::size_t count = entry.size() < 2 ? entry.size() : 2;
        for (std::size_t k = 0; k < count; ++k) {
            code = entry.get(k, *coordinates[k]);
            if (code != SdkError_Ok) {
                if (param::stopsOn(code))
                    return code;
                break;
            }
        }
    }
    return SdkError_Ok;
}

SdkError BezierSegment::save(SeriObject &obj) const
{
    SdkError code = SegmentBase::save(obj);
    if (code != SdkError_Ok)
        return code;
    code = obj.set("degree", degree);
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    SeriArray entries(utils::JsonSave::instance);
    const std::size_t top = static_cast<std::size_t>(bezierClamped(degree));
    entries.reserve(top + 1);
    for (std::size_t i = 0; i <= top; ++i) {
        const double pair[2] = {points[i].x, points[i].y};
        code = bezierNumbers(entries, pair, 2);
        if (code != SdkError_Ok)
            break;
    }
    if (code == SdkError_Ok)
        code = obj.setSeriArray("points", std::move(entries));
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    return SdkError_Ok;
}
