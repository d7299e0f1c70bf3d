/*
 * Applies degree changes, transforms and reversal to whole chains of Bezier segments and to groups
 * of such chains. BezierPaths forwards each operation to its paths, and BezierPath forwards it to
 * its segments, so the actual curve work happens in BezierSegment.
 */
#include "shape/BezierPath.h"

#include <algorithm>

BezierPath::BezierPath() = default;
BezierPath::BezierPath(const BezierPath &other) = default;
BezierPath::BezierPath(BezierPath &&other) noexcept = default;
BezierPath &BezierPath::operator=(const BezierPath &other) = default;
BezierPath &BezierPath::operator=(BezierPath &&other) noexcept = default;
BezierPath::~BezierPath() = default;

void BezierPath::setDegree(std::uint64_t n)
{
    // Tested before the loop so that a refused degree leaves no segment changed.
    if (n > BezierSegment::g_maxDegree)
        return;
    for (BezierSegment &segment : *this)
        segment.setDegree(n);
}

BezierPath &BezierPath::postTransform(const Matrix2d &m)
{
    for (BezierSegment &segment : *this)
        segment.postTransform(m);
    return *this;
}

BezierPath BezierPath::postTransform(const Matrix2d &m) const
{
    // Overload choice follows constness: a const path yields a transformed copy, while the same
    // call on a non-const path changes it in place.
    BezierPath copy(*this);
    copy.postTransform(m);
    return copy;
}

void BezierPath::reverse()
{
    for (BezierSegment &segment : *this)
        segment.reverse();
    // Segments A-B, B-C first become B-A, C-B; swapping their order then gives C-B, B-A, one
    // continuous run backwards.
    std::reverse(begin(), end());
}

BezierPaths::BezierPaths() = default;
BezierPaths::BezierPaths(const BezierPaths &other) = default;
BezierPaths::BezierPaths(BezierPaths &&other) noexcept = default;
BezierPaths &BezierPaths::operator=(const BezierPaths &other) = default;
BezierPaths &BezierPaths::operator=(BezierPaths &&other) noexcept = default;
BezierPaths::~BezierPaths() = default;

void BezierPaths::setDegree(std::uint64_t n)
{
    // The limit is tested in each path; as n is the same for all, they accept or refuse together.
    for (BezierPath &path : *this)
        path.setDegree(n);
}

BezierPaths &BezierPaths::postTransform(const Matrix2d &m)
{
    for (BezierPath &path : *this)
        path.postTransform(m);
    return *this;
}

BezierPaths BezierPaths::postTransform(const Matrix2d &m) const
{
    BezierPaths copy(*this);
    copy.postTransform(m);
    return copy;
}

void BezierPaths::reverse()
{
    for (BezierPath &path : *this)
        path.reverse();
    std::reverse(begin(), end());
}
