#pragma once

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

// A rectangle over a point type: the corner with the smallest coordinates, then width and
// height. A negative width or height is empty; the empty rectangle is (0, 0, -1, -1) and is
// what a new one holds.
template <typename Point>
struct Rect2dConcept
{
    using Coordinate = std::decay_t<decltype(std::declval<Point>().x)>;

    Rect2dConcept() = default;
    Rect2dConcept(Coordinate px, Coordinate py, Coordinate w, Coordinate h) : x(px), y(py), width(w), height(h) {}

    static Rect2dConcept empty() { return Rect2dConcept(); }

    // The smallest and largest x and y of the points; the empty rectangle for none, and width
    // and height 0 (not empty) for a single point.
    template <typename Points>
    static Rect2dConcept extentOf(const Points &points)
    {
        auto it = std::begin(points);
        const auto end = std::end(points);
        if (it == end)
            return Rect2dConcept();
        Coordinate minX = it->x, maxX = it->x, minY = it->y, maxY = it->y;
        for (++it; it != end; ++it) {
            minX = std::min<Coordinate>(minX, it->x);
            maxX = std::max<Coordinate>(maxX, it->x);
            minY = std::min<Coordinate>(minY, it->y);
            maxY = std::max<Coordinate>(maxY, it->y);
        }
        return Rect2dConcept(minX, minY, maxX - minX, maxY - minY);
    }

    bool isEmpty() const { return width < Coordinate(0) || height < Coordinate(0); }

    // An empty rectangle becomes a copy of the other (even an empty one); an empty other changes
    // nothing; otherwise the smallest rectangle covering both.
    Rect2dConcept &unite(const Rect2dConcept &other)
    {
        if (isEmpty()) {
            *this = other;
            return *this;
        }
        if (other.isEmpty())
            return *this;
        const Coordinate left = std::min(x, other.x);
        const Coordinate bottom = std::min(y, other.y);
        const Coordinate right = std::max(x + width, other.x + other.width);
        const Coordinate top = std::max(y + height, other.y + other.height);
        x = left;
        y = bottom;
        width = right - left;
        height = top - bottom;
        return *this;
    }

    Coordinate x = Coordinate(0);
    Coordinate y = Coordinate(0);
    Coordinate width = Coordinate(-1);
    Coordinate height = Coordinate(-1);
};
