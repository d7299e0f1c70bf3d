#pragma once

#include "ParamExport.h"
#include "shape/Matrix2d.h"
#include "shape/Point2dConcept.h"
#include "shape/segments/SegmentBase.h"

#include <cstddef>
#include <cstdint>

// A Bezier curve of degree 1 to 3 in four point slots; slots beyond the degree keep what they
// held. Degree 0 is the state of a new segment and of one loaded from a single point.
class PARAM_API BezierSegment : public SegmentBase
{
public:
    using Point = Point2dConcept<double>;

    static const std::uint64_t g_maxDegree;

    BezierSegment();
    // All four slots are filled whatever the degree. A degree above g_maxDegree is a caller's
    // fault (asserted); without assertions it is taken as g_maxDegree.
    BezierSegment(std::uint64_t degree, const Point &p0, const Point &p1, const Point &p2, const Point &p3);

    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;
    ~BezierSegment() override;

    // Leaves the segment as it is for a degree above g_maxDegree.
    void setDegree(std::uint64_t n);

    // The access below needs a degree of 1 to g_maxDegree and an index up to the degree
    // (asserted); without assertions the index is clamped to the four slots and the degree.
    Point &operator[](std::size_t index);
    Point operator[](std::size_t index) const;
    Point &firstPoint();
    Point firstPoint() const;
    Point &lastPoint();
    Point lastPoint() const;
    Point *data();
    const Point *data() const;
    std::size_t size() const;

    void reverse();
    // Maps slots 0 to the degree (slot 0 also at degree 0).
    BezierSegment &postTransform(const Matrix2d &m);
    BezierSegment postTransform(const Matrix2d &m) const;

    std::uint64_t degree = 0;
    Point points[4];

private:
    std::size_t slotOf(std::size_t index) const;
};
