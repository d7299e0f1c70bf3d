#pragma once

#include "ParamExport.h"
#include "shape/CharBasePath.h"

#include <vector>

// The characters of one text line and the line's extent.
class PARAM_API LineBasePaths : public std::vector<CharBasePath>
{
public:
    using Rect = CharBasePath::Rect;
    using Paths = CharBasePath::Paths;

    LineBasePaths();
    LineBasePaths(const LineBasePaths &other);
    LineBasePaths(LineBasePaths &&other) noexcept;
    LineBasePaths &operator=(const LineBasePaths &other);
    LineBasePaths &operator=(LineBasePaths &&other) noexcept;
    ~LineBasePaths();

    // Copies of every path of every character in order, in a group of kind 0.
    Paths merge() const;
    // Each sets the range to the unite of what the operation gives each character.
    Rect &updateRangeFromCharPath();
    Rect &updateRangeFromCharRange();
    Rect &translate(double dx, double dy);
    Rect &transform(const Matrix2d &m);

    Rect range;
};
