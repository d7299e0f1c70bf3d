/*
 * Builds and combines 3-D affine transforms for row vectors. The factories change a
 * default-constructed identity, and rotate and scale append their step after the existing
 * transform, so its translation is turned and scaled as well.
 */
#include "Transform3.h"

#include <cmath>

Transform3 Transform3::fromTranslation(Point3 t)
{
    Transform3 r;
    r.dx = t.x;
    r.dy = t.y;
    r.dz = t.z;
    return r;
}

Transform3 Transform3::fromScale(float s)
{
    Transform3 r;
    r.m11 = r.m22 = r.m33 = s;
    return r;
}

Transform3 Transform3::operator*(const Transform3 &b) const
{
    // Collected in a separate object because each element of both operands is read several times,
    // and rotate assigns the product back to its own left operand.
    Transform3 r;
    r.m11 = m11 * b.m11 + m12 * b.m21 + m13 * b.m31;
    r.m12 = m11 * b.m12 + m12 * b.m22 + m13 * b.m32;
    r.m13 = m11 * b.m13 + m12 * b.m23 + m13 * b.m33;
    r.m21 = m21 * b.m11 + m22 * b.m21 + m23 * b.m31;
    r.m22 = m21 * b.m12 + m22 * b.m22 + m23 * b.m32;
    r.m23 = m21 * b.m13 + m22 * b.m23 + m23 * b.m33;
    r.m31 = m31 * b.m11 + m32 * b.m21 + m33 * b.m31;
    r.m32 = m31 * b.m12 + m32 * b.m22 + m33 * b.m32;
    r.m33 = m31 * b.m13 + m32 * b.m23 + m33 * b.m33;
    r.dx = dx * b.m11 + dy * b.m21 + dz * b.m31 + b.dx;
    r.dy = dx * b.m12 + dy * b.m22 + dz * b.m32 + b.dy;
    r.dz = dx * b.m13 + dy * b.m23 + dz * b.m33 + b.dz;
    return r;
}

Point3 Transform3::map(Point3 p) const
{
    return {p.x * m11 + p.y * m21 + p.z * m31 + dx, p.x * m12 + p.y * m22 + p.z * m32 + dy,
            p.x * m13 + p.y * m23 + p.z * m33 + dz};
}

// The order matters: each turn is multiplied on the right and acts on the result of the one
// before. With 90 degrees, x takes (0,1,0) to (0,0,-1), y takes (1,0,0) to (0,0,1), and z takes
// (1,0,0) to (0,-1,0), the same sense as Transform2::setRotation.
void Transform3::rotate(Point3 degrees)
{
    constexpr float toRadians = 0.017453292f;
    if (degrees.x != 0) {
        const float c = std::cos(degrees.x * toRadians), s = std::sin(degrees.x * toRadians);
        Transform3 r;
        r.m22 = c; r.m23 = -s;
        r.m32 = s; r.m33 = c;
        *this = *this * r;
    }
    if (degrees.y != 0) {
        const float c = std::cos(degrees.y * toRadians), s = std::sin(degrees.y * toRadians);
        Transform3 r;
        r.m11 = c; r.m13 = s;
        r.m31 = -s; r.m33 = c;
        *this = *this * r;
    }
    if (degrees.z != 0) {
        const float c = std::cos(degrees.z * toRadians), s = std::sin(degrees.z * toRadians);
        Transform3 r;
        r.m11 = c; r.m12 = -s;
        r.m21 = s; r.m22 = c;
        *this = *this * r;
    }
}

// Each factor multiplies one column and its translation element, which together form one output
// coordinate.
void Transform3::scale(Point3 s)
{
    m11 *= s.x; m21 *= s.x; m31 *= s.x; dx *= s.x;
    m12 *= s.y; m22 *= s.y; m32 *= s.y; dy *= s.y;
    m13 *= s.z; m23 *= s.z; m33 *= s.z; dz *= s.z;
}
