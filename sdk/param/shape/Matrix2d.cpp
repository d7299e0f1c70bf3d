#include "shape/Matrix2d.h"

#include "SeriArray.h"
#include "SeriObject.h"
#include "algorithm/Geometry.h"
#include "string/JsonTag.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr double kMatrixRadiansPerDegree = 0.017453292519943295;
constexpr double kMatrixDegreesPerRadian = 57.29577951308232;
constexpr double kMatrixEqualTolerance = 0.0001;

} // namespace

Matrix2d::Matrix2d() : m{1.0, 0.0, 0.0, 1.0, 0.0, 0.0} {}

Matrix2d::Matrix2d(const Elements &elements)
{
    for (int i = 0; i < 6; ++i)
        m[i] = elements[i];
}

Matrix2d Matrix2d::make(double m0, double m1, double m2, double m3, double m4, double m5)
{
    const Elements e = {m0, m1, m2, m3, m4, m5};
    return Matrix2d(e);
}

Matrix2d::Elements &Matrix2d::getMatrix() { return m; }
const Matrix2d::Elements &Matrix2d::getMatrix() const { return m; }
double &Matrix2d::operator[](std::size_t index) { return m[index]; }
double Matrix2d::operator[](std::size_t index) const { return m[index]; }

Matrix2d &Matrix2d::reset() { return resetMatrix(*this); }

Matrix2d &Matrix2d::resetMatrix(Matrix2d &matrix)
{
    matrix = Matrix2d();
    return matrix;
}

bool Matrix2d::operator==(const Matrix2d &other) const
{
    for (int i = 0; i < 6; ++i) {
        const double d = m[i] - other.m[i];
        // Written so that a NaN difference fails.
        if (!(-kMatrixEqualTolerance < d && d < kMatrixEqualTolerance))
            return false;
    }
    return true;
}

bool Matrix2d::operator!=(const Matrix2d &other) const { return !(*this == other); }

double Matrix2d::determinant() const { return m[0] * m[3] - m[2] * m[1]; }
double Matrix2d::determinant(Matrix2d matrix) { return matrix.determinant(); }
bool Matrix2d::reversible() const { return determinant() != 0.0; }
bool Matrix2d::reversible(Matrix2d matrix) { return matrix.reversible(); }

Matrix2d &Matrix2d::translate(Matrix2d &matrix, double dx, double dy)
{
    matrix.m[4] += dx;
    matrix.m[5] += dy;
    return matrix;
}

Matrix2d &Matrix2d::translate(double dx, double dy) { return translate(*this, dx, dy); }

Matrix2d Matrix2d::translate(double dx, double dy) const
{
    Matrix2d copy(*this);
    return translate(copy, dx, dy);
}

Matrix2d &Matrix2d::translateTo(Matrix2d &matrix, double x0, double y0, double x1, double y1)
{
    return translate(matrix, x1 - x0, y1 - y0);
}

Matrix2d &Matrix2d::scale(Matrix2d &matrix, double cx, double cy, double sx, double sy)
{
    double *e = matrix.m;
    e[0] *= sx;
    e[2] *= sx;
    e[1] *= sy;
    e[3] *= sy;
    e[4] = (1.0 - sx) * cx + sx * e[4];
    e[5] = (1.0 - sy) * cy + sy * e[5];
    return matrix;
}

Matrix2d &Matrix2d::scale(double cx, double cy, double sx, double sy) { return scale(*this, cx, cy, sx, sy); }

Matrix2d Matrix2d::scale(double cx, double cy, double sx, double sy) const
{
    Matrix2d copy(*this);
    return scale(copy, cx, cy, sx, sy);
}

Matrix2d &Matrix2d::mirrorEx(Matrix2d &matrix, double cx, double cy, double sx, double sy)
{
    return scale(matrix, cx, cy, sx, sy);
}

Matrix2d &Matrix2d::rotateEx(Matrix2d &matrix, double cx, double cy, double sine, double cosine)
{
    double *e = matrix.m;
    const double s = sine, c = cosine;
    const double m0 = e[0], m1 = e[1], m2 = e[2], m3 = e[3], m4 = e[4], m5 = e[5];
    e[0] = m0 * c - m1 * s;
    e[1] = m1 * c + m0 * s;
    e[2] = m2 * c - m3 * s;
    e[3] = m3 * c + m2 * s;
    e[4] = (m4 - cx) * c - (m5 - cy) * s + cx;
    e[5] = (m5 - cy) * c + (m4 - cx) * s + cy;
    return matrix;
}

Matrix2d &Matrix2d::rotate(Matrix2d &matrix, double cx, double cy, double angle)
{
    const double radians = angle * kMatrixRadiansPerDegree;
    return rotateEx(matrix, cx, cy, std::sin(radians), std::cos(radians));
}

Matrix2d &Matrix2d::rotate(double cx, double cy, double angle) { return rotate(*this, cx, cy, angle); }

Matrix2d Matrix2d::rotate(double cx, double cy, double angle) const
{
    Matrix2d copy(*this);
    return rotate(copy, cx, cy, angle);
}

Matrix2d &Matrix2d::mirror(Matrix2d &matrix, double cx, double cy, bool flag1, bool flag2)
{
    return scale(matrix, cx, cy, flag2 ? -1.0 : 1.0, flag1 ? -1.0 : 1.0);
}

Matrix2d &Matrix2d::mirror(double cx, double cy, bool flag1, bool flag2) { return mirror(*this, cx, cy, flag1, flag2); }

Matrix2d Matrix2d::mirror(double cx, double cy, bool flag1, bool flag2) const
{
    Matrix2d copy(*this);
    return mirror(copy, cx, cy, flag1, flag2);
}

Matrix2d &Matrix2d::shearEx(Matrix2d &matrix, double cx, double cy, double shx, double shy)
{
    double *e = matrix.m;
    const double m0 = e[0], m1 = e[1], m2 = e[2], m3 = e[3], m4 = e[4], m5 = e[5];
    e[0] = m0 + m1 * shx;
    e[1] = m1 + m0 * shy;
    e[2] = m2 + m3 * shx;
    e[3] = m3 + m2 * shy;
    e[4] = m4 + shx * (m5 - cy);
    e[5] = m5 + shy * (m4 - cx);
    return matrix;
}

Matrix2d &Matrix2d::shear(Matrix2d &matrix, double cx, double cy, double ax, double ay)
{
    return shearEx(matrix, cx, cy, std::tan(ax * kMatrixRadiansPerDegree), std::tan(ay * kMatrixRadiansPerDegree));
}

Matrix2d &Matrix2d::shear(double cx, double cy, double ax, double ay) { return shear(*this, cx, cy, ax, ay); }

Matrix2d Matrix2d::shear(double cx, double cy, double ax, double ay) const
{
    Matrix2d copy(*this);
    return shear(copy, cx, cy, ax, ay);
}

Matrix2d Matrix2d::makeTranslate(double dx, double dy)
{
    Matrix2d r;
    return translate(r, dx, dy);
}

Matrix2d Matrix2d::makeScale(double sx, double sy, double cx, double cy)
{
    Matrix2d r;
    return scale(r, cx, cy, sx, sy);
}

Matrix2d Matrix2d::makeRotate(double angle, double cx, double cy)
{
    Matrix2d r;
    return rotate(r, cx, cy, angle);
}

Matrix2d Matrix2d::makeMirror(bool flag1, bool flag2, double cx, double cy)
{
    Matrix2d r;
    return mirror(r, cx, cy, flag1, flag2);
}

Matrix2d Matrix2d::makeShear(double ax, double ay, double cx, double cy)
{
    Matrix2d r;
    return shear(r, cx, cy, ax, ay);
}

Matrix2d &Matrix2d::postConcat(Matrix2d &matrix, const Matrix2d &other)
{
    const double *a = matrix.m;
    const double *b = other.m;
    const Elements r = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                        a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                        a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    matrix = Matrix2d(r);
    return matrix;
}

Matrix2d &Matrix2d::postConcat(const Matrix2d &other) { return postConcat(*this, other); }

Matrix2d Matrix2d::postConcat(const Matrix2d &other) const
{
    Matrix2d copy(*this);
    return postConcat(copy, other);
}

Matrix2d &Matrix2d::operator*=(const Matrix2d &other) { return postConcat(*this, other); }
Matrix2d Matrix2d::operator*(const Matrix2d &other) const { return postConcat(other); }

Matrix2d &Matrix2d::preConcat(Matrix2d &matrix, const Matrix2d &other)
{
    Matrix2d product(other);
    postConcat(product, matrix);
    matrix = product;
    return matrix;
}

Matrix2d &Matrix2d::preConcat(const Matrix2d &other) { return preConcat(*this, other); }

Matrix2d Matrix2d::preConcat(const Matrix2d &other) const
{
    Matrix2d copy(*this);
    return preConcat(copy, other);
}

bool Matrix2d::deconstruct(double &x, double &y, double &rotation, double &scaleX, double &scaleY, double &shearX,
                           double &shearY) const
{
    if (determinant() == 0.0)
        return false;
    const double ox = m[4], oy = m[5];
    const double p1x = m[0] + m[4], p1y = m[1] + m[5];
    const double p2x = m[0] + m[2] + m[4], p2y = m[1] + m[3] + m[5];
    x = ox;
    y = oy;
    rotation = utils::_impl::radianOfVector(m[0], m[1]) * kMatrixDegreesPerRadian;
    scaleX = std::hypot(m[0], m[1]);
    const double along = m[0] * m[2] + m[1] * m[3];
    scaleY = std::sqrt(m[2] * m[2] + m[3] * m[3] - along * along);
    shearX = utils::_impl::radianOf3Point(ox, oy, p1x, p1y, p2x, p2y) * kMatrixDegreesPerRadian - 90.0;
    shearY = 0.0;

    Matrix2d rebuilt = makeTranslate(x, y);
    rebuilt.rotate(ox, oy, rotation);
    rebuilt.scale(ox, oy, scaleX, scaleY);
    rebuilt.shear(p1x, p1y, shearX, shearY);
    return rebuilt == *this;
}

SdkError Matrix2d::load(const SeriObject &obj, const char *key)
{
    SeriArray array(utils::JsonLoad::instance);
    SdkError code = obj.getSeriArray(key, array);
    if (code != SdkError_Ok)
        return code;
    const std::size_t count = array.size() < 6 ? array.size() : 6;
    for (std::size_t i = 0; i < count; ++i) {
        code = array.get(i, m[i]);
        if (code != SdkError_Ok)
            return code;
    }
    return SdkError_Ok;
}

SdkError Matrix2d::save(SeriObject &obj, const char *key) const
{
    SeriArray array(utils::JsonSave::instance);
    array.reserve(6);
    for (double v : m) {
        const SdkError code = array.add(v);
        if (code != SdkError_Ok)
            return code;
    }
    return obj.setSeriArray(key, std::move(array));
}
