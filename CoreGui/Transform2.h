#pragma once

#include "Point2.h"

#include <array>

class QTransform;

// 2-D affine transform in QTransform's row-vector convention:
// x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
class Transform2
{
public:
    constexpr Transform2() = default;
    constexpr Transform2(float m11, float m12, float m21, float m22, float dx, float dy)
        : m11(m11), m12(m12), m21(m21), m22(m22), dx(dx), dy(dy) {}
    // Drops the projective elements.
    explicit Transform2(const QTransform &t);

    QTransform toQTransform() const;
    static Transform2 fromTranslation(Point2 t);
    static Transform2 fromScale(float s);

    // This transform first, then b.
    Transform2 operator*(const Transform2 &b) const;
    QTransform operator*(const QTransform &b) const;
    bool operator==(const Transform2 &o) const;
    bool operator!=(const Transform2 &o) const { return !(*this == o); }

    Point2 map(Point2 p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    // The linear part only, for vectors.
    Point2 mapVector(Point2 v) const { return {m11 * v.x + m21 * v.y, m12 * v.x + m22 * v.y}; }

    void translate(Point2 t);
    void setTranslation(Point2 t);
    // A scale applied after this transform.
    void scale(Point2 s);
    void scale(float sx, float sy);
    void scale(float s);
    // This transform followed by the rotation that setRotation(a) gives.
    void rotate(float a);
    void setRotation(float a);
    void setShear(Point2 p);
    void setShear(float sx, float sy);

    float determinant() const { return m11 * m22 - m12 * m21; }
    // A singular transform still inverts to finite numbers (determinant forced to ±1e-10).
    Transform2 inverted() const;
    void decompose(float &angle, Point2 &translation, Point2 &scale, float &skew) const;

    // Bit-for-bit comparisons with the identity.
    bool isIdentity() const;
    bool isTranslationOnly() const;

    float m11 = 1.0f;
    float m12 = 0.0f;
    float m21 = 0.0f;
    float m22 = 1.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

inline constexpr Transform2 IdentityTransform2{};

// The inversion of Transform2::inverted for six doubles in the order m11, m12, m21, m22, dx, dy.
std::array<double, 6> InvertedAffineF(const std::array<double, 6> &m);
