#pragma once

#include <QPointF>

#include <cmath>

class QDebug;
struct CubicBezier;

// A point or vector in millimetres, single precision.
class Point2
{
public:
    constexpr Point2() = default;
    constexpr Point2(float x, float y) : x(x), y(y) {}
    explicit Point2(const QPointF &p) : x(float(p.x())), y(float(p.y())) {}

    QPointF toQPointF() const { return QPointF(x, y); }

    constexpr Point2 operator+(Point2 o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(Point2 o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Point2 operator/(float s) const { return {x / s, y / s}; }
    Point2 &operator+=(Point2 o) { x += o.x; y += o.y; return *this; }
    Point2 &operator-=(Point2 o) { x -= o.x; y -= o.y; return *this; }
    Point2 &operator*=(float s) { x *= s; y *= s; return *this; }
    Point2 &operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr bool operator==(Point2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Point2 o) const { return !(*this == o); }

    constexpr float dot(Point2 o) const { return x * o.x + y * o.y; }
    // z of the 3-D cross product: positive when o turns counter-clockwise from this.
    constexpr float cross(Point2 o) const { return x * o.y - y * o.x; }
    constexpr float lengthSquared() const { return x * x + y * y; }

    // 0 for vectors whose squared length is below 1e-11.
    float length() const;
    // Straight-line distance, without overflow for far-apart points.
    float distanceTo(Point2 o) const { return std::hypot(x - o.x, y - o.y); }
    void normalize();
    Point2 normalized() const;
    Point2 scaledTo(float len) const;
    bool isNear(Point2 other, float tol) const;

    // Distance to the nearest point of a cubic Bezier; writes that point's parameter.
    float distanceToBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float &t) const;
    // Hit test against a cubic; splits counts the subdivisions of the whole test.
    bool isNearBezier(const CubicBezier &curve, float tol, int &splits) const;

    float x = 0.0f;
    float y = 0.0f;
};

constexpr Point2 operator*(float s, Point2 p) { return p * s; }

Point2 Lerp(Point2 a, Point2 b, float t);
bool FuzzyEqual(Point2 a, Point2 b);
QDebug operator<<(QDebug dbg, Point2 p);

// Double-precision helpers for the boundary to Qt painting and import.
double PointLength(const QPointF &p);
void NormalizeF(QPointF &p);
QPointF NormalizedF(const QPointF &p);
