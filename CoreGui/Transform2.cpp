/*
 * Builds, combines, inverts and takes apart 2-D affine transforms in single precision. Since
 * points are row vectors, the first matrix column and dx produce x', the second column and dy
 * produce y', and a product applies its left operand first. The translate, scale and rotate
 * methods append a step to the existing transform, while the set methods overwrite only the
 * elements they name.
 */
#include "Transform2.h"

#include <QTransform>

#include <cmath>
#include <cstring>

Transform2::Transform2(const QTransform &t)
    : m11(float(t.m11())), m12(float(t.m12())), m21(float(t.m21())), m22(float(t.m22())),
      dx(float(t.dx())), dy(float(t.dy()))
{
}

QTransform Transform2::toQTransform() const
{
    return QTransform(m11, m12, m21, m22, dx, dy);
}

Transform2 Transform2::fromTranslation(Point2 t)
{
    return Transform2(1, 0, 0, 1, t.x, t.y);
}

Transform2 Transform2::fromScale(float s)
{
    return Transform2(s, 0, 0, s, 0, 0);
}

// The translation passes through b's linear part before b's own is added: a shift of (1,0)
// followed by a scale of 2 has dx 2.
Transform2 Transform2::operator*(const Transform2 &b) const
{
    return Transform2(m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
                      m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
                      dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy);
}

// Only b's affine elements are read; its projective ones are ignored.
QTransform Transform2::operator*(const QTransform &b) const
{
    // Computed in double, then rounded to float precision like the float product.
    const double r11 = double(m11) * b.m11() + double(m12) * b.m21();
    const double r12 = double(m11) * b.m12() + double(m12) * b.m22();
    const double r21 = double(m21) * b.m11() + double(m22) * b.m21();
    const double r22 = double(m21) * b.m12() + double(m22) * b.m22();
    const double rdx = double(dx) * b.m11() + double(dy) * b.m21() + b.dx();
    const double rdy = double(dx) * b.m12() + double(dy) * b.m22() + b.dy();
    return QTransform(float(r11), float(r12), float(r21), float(r22), float(rdx), float(rdy));
}

bool Transform2::operator==(const Transform2 &o) const
{
    return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx
        && dy == o.dy;
}

// Added after the linear part, so t is in output coordinates, unlike QTransform::translate, which
// shifts before the existing transform.
void Transform2::translate(Point2 t)
{
    dx += t.x;
    dy += t.y;
}

void Transform2::setTranslation(Point2 t)
{
    dx = t.x;
    dy = t.y;
}

void Transform2::scale(Point2 s)
{
    scale(s.x, s.y);
}

// sx multiplies everything that feeds x', including dx, and sy everything that feeds y'.
void Transform2::scale(float sx, float sy)
{
    m11 *= sx;
    m21 *= sx;
    dx *= sx;
    m12 *= sy;
    m22 *= sy;
    dy *= sy;
}

void Transform2::scale(float s)
{
    m11 *= s;
    m12 *= s;
    m21 *= s;
    m22 *= s;
    dx *= s;
    dy *= s;
}

// a is in radians. Each row, the translation included, is multiplied by the matrix of setRotation:
// a quarter turn takes row (1,0) to (0,-1).
void Transform2::rotate(float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    auto rotateRow = [c, s](float &first, float &second) {
        // The old value is needed again for second, after first has been overwritten.
        const float f = first;
        first = f * c + second * s;
        second = second * c - f * s;
    };
    rotateRow(m11, m12);
    rotateRow(m21, m22);
    rotateRow(dx, dy);
}

// Replaces the linear part, and with it any scale or shear, but keeps dx and dy.
void Transform2::setRotation(float a)
{
    m11 = std::cos(a);
    m12 = -std::sin(a);
    m21 = std::sin(a);
    m22 = std::cos(a);
}

void Transform2::setShear(Point2 p)
{
    setShear(p.x, p.y);
}

// Leaves m11 and m22 alone, so an existing scale stays on the diagonal.
void Transform2::setShear(float sx, float sy)
{
    m21 = sx;
    m12 = sy;
}

Transform2 Transform2::inverted() const
{
    float det = determinant();
    // Also replaces small non-zero determinants: a scale of 1e-6 has 1e-12 and is inverted as if
    // it were 1e-10. For a scale of 2 with dx 6, the determinant is 4 and the result has m11 0.5
    // and dx -3.
    if (std::fabs(det) < 1e-10f)
        det = det < 0 ? -1e-10f : 1e-10f;
    const float f = 1.0f / det;
    return Transform2(m22 * f, -m12 * f, -m21 * f, m11 * f, (m21 * dy - m22 * dx) * f,
                      -(m11 * dy - m12 * dx) * f);
}

void Transform2::decompose(float &angle, Point2 &translation, Point2 &scale, float &skew) const
{
    scale.x = std::sqrt(m11 * m11 + m12 * m12);
    scale.y = std::sqrt(m21 * m21 + m22 * m22);
    // Row lengths are never negative, so a mirroring transform is reported through the sign of
    // scale.y.
    if (determinant() < 0)
        scale.y = -scale.y;
    angle = std::atan2(m21, m11);
    translation = Point2(dx, dy);
    const float lengths = std::sqrt((m11 * m11 + m12 * m12) * (m21 * m21 + m22 * m22));
    // Clamped so rounding just beyond ±1 cannot make acos return NaN.
    float cosine = lengths > 0 ? (m11 * m21 + m12 * m22) / lengths : 0.0f;
    cosine = std::max(-1.0f, std::min(1.0f, cosine));
    // Zero when the two rows are perpendicular, or when one of them is null. A shear with m21 1
    // has rows (1,0) and (1,1), 45 degrees apart, and gives about -0.785.
    skew = std::acos(cosine) - 1.5707964f;
}

// Stricter than operator==: setRotation(0) stores -0.0 in m12, which equals 0 but has different
// bits.
bool Transform2::isIdentity() const
{
    return std::memcmp(this, &IdentityTransform2, sizeof(Transform2)) == 0;
}

bool Transform2::isTranslationOnly() const
{
    // Relies on m11, m12, m21 and m22 being declared next to each other in that order.
    return std::memcmp(&m11, &IdentityTransform2.m11, 4 * sizeof(float)) == 0;
}

std::array<double, 6> InvertedAffineF(const std::array<double, 6> &m)
{
    double det = m[0] * m[3] - m[1] * m[2];
    if (std::fabs(det) < 1e-10)
        det = det < 0 ? -1e-10 : 1e-10;
    const double f = 1.0 / det;
    return {m[3] * f, -m[1] * f, -m[2] * f, m[0] * f, (m[2] * m[5] - m[3] * m[4]) * f,
            -(m[0] * m[5] - m[1] * m[4]) * f};
}
