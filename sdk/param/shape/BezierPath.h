#pragma once

#include "ParamExport.h"
#include "shape/Matrix2d.h"
#include "shape/segments/bezierSegment.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// A chain of Bezier segments describing one curve; consecutive segments need not meet.
class PARAM_API BezierPath : public std::vector<BezierSegment>
{
public:
    using std::vector<BezierSegment>::vector;

    BezierPath();
    BezierPath(const BezierPath &other);
    BezierPath(BezierPath &&other) noexcept;
    BezierPath &operator=(const BezierPath &other);
    BezierPath &operator=(BezierPath &&other) noexcept;
    ~BezierPath();

    // Every segment takes degree n, or none does when n is above the highest degree.
    void setDegree(std::uint64_t n);
    BezierPath &postTransform(const Matrix2d &m);
    BezierPath postTransform(const Matrix2d &m) const;
    // Runs from the old end to the old start: each segment reversed, then their order.
    void reverse();
};

// Several Bezier curves of one figure.
class PARAM_API BezierPaths : public std::vector<BezierPath>
{
public:
    using std::vector<BezierPath>::vector;

    BezierPaths();
    BezierPaths(const BezierPaths &other);
    BezierPaths(BezierPaths &&other) noexcept;
    BezierPaths &operator=(const BezierPaths &other);
    BezierPaths &operator=(BezierPaths &&other) noexcept;
    ~BezierPaths();

    void setDegree(std::uint64_t n);
    BezierPaths &postTransform(const Matrix2d &m);
    BezierPaths postTransform(const Matrix2d &m) const;
    // Each path reversed, then their order.
    void reverse();
};
