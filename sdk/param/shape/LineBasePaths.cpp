#include "shape/LineBasePaths.h"

#include <cstddef>

LineBasePaths::LineBasePaths() = default;
LineBasePaths::LineBasePaths(const LineBasePaths &other) = default;
LineBasePaths::LineBasePaths(LineBasePaths &&other) noexcept = default;
LineBasePaths &LineBasePaths::operator=(const LineBasePaths &other) = default;
LineBasePaths &LineBasePaths::operator=(LineBasePaths &&other) noexcept = default;
LineBasePaths::~LineBasePaths() = default;

LineBasePaths::Paths LineBasePaths::merge() const
{
    Paths merged;
    std::size_t count = 0;
    for (const CharBasePath &ch : *this)
        count += ch.charPaths.paths.size();
    merged.paths.reserve(count);
    for (const CharBasePath &ch : *this)
        merged.paths.insert(merged.paths.end(), ch.charPaths.paths.begin(), ch.charPaths.paths.end());
    return merged;
}

LineBasePaths::Rect &LineBasePaths::updateRangeFromCharPath()
{
    range = Rect();
    for (CharBasePath &ch : *this)
        range.unite(ch.updateRangeFromCharPath());
    return range;
}

LineBasePaths::Rect &LineBasePaths::updateRangeFromCharRange()
{
    range = Rect();
    for (CharBasePath &ch : *this)
        range.unite(ch.updateRangeFromCharRange());
    return range;
}

LineBasePaths::Rect &LineBasePaths::translate(double dx, double dy)
{
    range = Rect();
    for (CharBasePath &ch : *this)
        range.unite(ch.translate(dx, dy));
    return range;
}

LineBasePaths::Rect &LineBasePaths::transform(const Matrix2d &m)
{
    range = Rect();
    for (CharBasePath &ch : *this)
        range.unite(ch.transform(m));
    return range;
}
