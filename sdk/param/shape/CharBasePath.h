#pragma once

#include "ParamExport.h"
#include "shape/Matrix2d.h"
#include "shape/PathConcept.h"
#include "shape/PathsConcept.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"

// The outline paths of one laid-out character, its extent and the transformation its
// translate and transform calls have built up. The range holds what the last operation that
// set it computed; editing the paths does not update it.
class PARAM_API CharBasePath
{
public:
    using Point = Point2dConcept<double>;
    using Path = PathConcept<Point>;
    using Paths = PathsConcept<Path>;
    using Rect = Rect2dConcept<Point>;

    explicit CharBasePath(wchar_t ch = 0);
    CharBasePath(const CharBasePath &other);
    CharBasePath(CharBasePath &&other) noexcept;
    CharBasePath &operator=(const CharBasePath &other);
    CharBasePath &operator=(CharBasePath &&other) noexcept;
    ~CharBasePath();

    // The extent of the paths; paths of kind 16 and 17 take no part.
    Rect &updateRangeFromCharPath();
    Rect &updateRangeFromCharRange();
    // Moves every point of every path, the matrix's translation and the range (an empty
    // range stays empty).
    Rect &translate(double dx, double dy);
    // Composes m after the matrix and maps every point; the range becomes the extent of the
    // mapped paths, the empty rectangle without paths.
    Rect &transform(const Matrix2d &m);

    char16_t character;
    Paths charPaths;
    Rect range;
    Matrix2d matrix;
};
