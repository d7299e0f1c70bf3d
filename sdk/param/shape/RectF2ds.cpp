#include "shape/RectF2ds.h"

RectF2ds::RectF2ds() = default;
RectF2ds::RectF2ds(std::size_t count) : std::vector<Rect>(count) {}
RectF2ds::RectF2ds(std::size_t count, const Rect &rect) : std::vector<Rect>(count, rect) {}
RectF2ds::RectF2ds(std::initializer_list<Rect> rects) : std::vector<Rect>(rects) {}
RectF2ds::RectF2ds(const RectF2ds &other) = default;
RectF2ds::RectF2ds(RectF2ds &&other) noexcept = default;
RectF2ds &RectF2ds::operator=(const RectF2ds &other) = default;
RectF2ds &RectF2ds::operator=(RectF2ds &&other) noexcept = default;
RectF2ds::~RectF2ds() = default;

RectF2ds::Rect RectF2ds::merge() const
{
    Rect merged;
    for (const Rect &r : *this)
        merged.unite(r);
    return merged;
}
