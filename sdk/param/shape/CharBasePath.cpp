#include "shape/CharBasePath.h"

#include "shape/MapPoint.h"

CharBasePath::CharBasePath(wchar_t ch) : character(static_cast<char16_t>(ch)) {}
CharBasePath::CharBasePath(const CharBasePath &other) = default;
CharBasePath::CharBasePath(CharBasePath &&other) noexcept = default;
CharBasePath &CharBasePath::operator=(const CharBasePath &other) = default;
CharBasePath &CharBasePath::operator=(CharBasePath &&other) noexcept = default;
CharBasePath::~CharBasePath() = default;

CharBasePath::Rect &CharBasePath::updateRangeFromCharPath()
{
    range = charPaths.extent();
    return range;
}

CharBasePath::Rect &CharBasePath::updateRangeFromCharRange() { return range; }

CharBasePath::Rect &CharBasePath::translate(double dx, double dy)
{
    for (Path &path : charPaths.paths) {
        for (Point &p : path.points) {
            p.x += dx;
            p.y += dy;
        }
    }
    matrix[4] += dx;
    matrix[5] += dy;
    range.x += dx;
    range.y += dy;
    return range;
}

CharBasePath::Rect &CharBasePath::transform(const Matrix2d &m)
{
    matrix.postConcat(m);
    for (Path &path : charPaths.paths) {
        for (Point &p : path.points)
            mapPoint(m, p);
    }
    // Without paths the extent is the empty rectangle too.
    range = charPaths.extent();
    return range;
}
