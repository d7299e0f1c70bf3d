#pragma once

#include "ParamExport.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

// A list of rectangles that can be merged into the one covering them all.
class PARAM_API RectF2ds : public std::vector<Rect2dConcept<Point2dConcept<double>>>
{
public:
    using Rect = Rect2dConcept<Point2dConcept<double>>;

    RectF2ds();
    explicit RectF2ds(std::size_t count);
    RectF2ds(std::size_t count, const Rect &rect);
    RectF2ds(std::initializer_list<Rect> rects);
    RectF2ds(const RectF2ds &other);
    RectF2ds(RectF2ds &&other) noexcept;
    RectF2ds &operator=(const RectF2ds &other);
    RectF2ds &operator=(RectF2ds &&other) noexcept;
    ~RectF2ds();

    // The union in order from the empty rectangle: the first is taken even when empty, later
    // empty ones are skipped.
    Rect merge() const;
};
