#pragma once

#include "Point2.h"

#include <array>

// Axis-aligned rectangle in millimetres; (x, y) is the corner with the smallest coordinates.
// A rectangle of size 0 is a point: there is no separate empty state.
class Rect2
{
public:
    constexpr Rect2() = default;
    constexpr Rect2(float x, float y, float width, float height)
        : x(x), y(y), width(width), height(height) {}
    Rect2(Point2 a, Point2 b);
    explicit constexpr Rect2(Point2 p) : x(p.x), y(p.y) {}
    static Rect2 fromCorners(float x1, float y1, float x2, float y2);

    float right() const { return x + width; }
    float top() const { return y + height; }
    Point2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    void include(Point2 p);
    void include(const Rect2 &r);
    bool intersects(const Rect2 &r) const;
    bool intersects(const Rect2 &r, float margin) const;
    bool contains(const Rect2 &r) const;
    bool contains(const Rect2 &r, float margin) const;
    bool contains(Point2 p) const;
    bool contains(Point2 p, float margin) const;
    void grow(float d);
    Point2 clampPoint(Point2 p) const;
    // h: 0 left, 1 middle, 2 right; v: 0 top (larger y), 1 middle, 2 bottom. An index outside
    // 0..2 keeps that coordinate of result.
    Point2 anchorPoint(int h, int v, Point2 result = Point2()) const;
    std::array<Point2, 4> corners() const;
    std::array<QPointF, 4> cornersF() const;

    bool operator==(const Rect2 &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect2 &o) const { return !(*this == o); }

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};
