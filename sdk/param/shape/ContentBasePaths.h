#pragma once

#include "ParamExport.h"
#include "shape/LineBasePaths.h"

#include <cstddef>
#include <vector>

// The lines of a text block and the block's extent.
class PARAM_API ContentBasePaths : public std::vector<LineBasePaths>
{
public:
    using Rect = CharBasePath::Rect;
    using Paths = CharBasePath::Paths;

    ContentBasePaths();
    ContentBasePaths(const ContentBasePaths &other);
    ContentBasePaths(ContentBasePaths &&other) noexcept;
    ContentBasePaths &operator=(const ContentBasePaths &other);
    ContentBasePaths &operator=(ContentBasePaths &&other) noexcept;
    ~ContentBasePaths();

    std::size_t totalCharCount() const;
    Paths merge() const;
    // Each applies the line operation to every line and unites the lines' ranges.
    Rect &updateRangeFromCharPath();
    Rect &updateRangeFromCharRange();
    Rect &translate(double dx, double dy);
    Rect &transform(const Matrix2d &m);

    // The first line of the greatest width (height) of its range; the first line when none
    // is positive. std::out_of_range without lines.
    const LineBasePaths &widestLine() const;
    const LineBasePaths &tallestLine() const;

    Rect range;
};
