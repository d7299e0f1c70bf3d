#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstddef>

class SeriObject;

// A plane affine transform of six doubles: x' = m0·x + m2·y + m4, y' = m1·x + m3·y + m5.
// Every transform is applied after the present mapping, except preConcat; angles in degrees.
class PARAM_API Matrix2d
{
public:
    using Elements = double[6];

    Matrix2d();
    explicit Matrix2d(const Elements &elements);
    Matrix2d(const Matrix2d &other) = default;
    Matrix2d &operator=(const Matrix2d &other) = default;

    static Matrix2d make(double m0, double m1, double m2, double m3, double m4, double m5);

    Elements &getMatrix();
    const Elements &getMatrix() const;
    double &operator[](std::size_t index);
    double operator[](std::size_t index) const;

    Matrix2d &reset();
    static Matrix2d &resetMatrix(Matrix2d &matrix);

    // Element by element within 0.0001 (strictly); NaN compares unequal.
    bool operator==(const Matrix2d &other) const;
    bool operator!=(const Matrix2d &other) const;

    double determinant() const;
    static double determinant(Matrix2d matrix);
    bool reversible() const;
    static bool reversible(Matrix2d matrix);

    static Matrix2d &translate(Matrix2d &matrix, double dx, double dy);
    Matrix2d &translate(double dx, double dy);
    Matrix2d translate(double dx, double dy) const;
    static Matrix2d &translateTo(Matrix2d &matrix, double x0, double y0, double x1, double y1);

    static Matrix2d &scale(Matrix2d &matrix, double cx, double cy, double sx, double sy);
    Matrix2d &scale(double cx, double cy, double sx, double sy);
    Matrix2d scale(double cx, double cy, double sx, double sy) const;
    static Matrix2d &mirrorEx(Matrix2d &matrix, double cx, double cy, double sx, double sy);

    static Matrix2d &rotateEx(Matrix2d &matrix, double cx, double cy, double sine, double cosine);
    static Matrix2d &rotate(Matrix2d &matrix, double cx, double cy, double angle);
    Matrix2d &rotate(double cx, double cy, double angle);
    Matrix2d rotate(double cx, double cy, double angle) const;

    // flag1 mirrors across y = cy, flag2 across x = cx.
    static Matrix2d &mirror(Matrix2d &matrix, double cx, double cy, bool flag1, bool flag2);
    Matrix2d &mirror(double cx, double cy, bool flag1, bool flag2);
    Matrix2d mirror(double cx, double cy, bool flag1, bool flag2) const;

    static Matrix2d &shearEx(Matrix2d &matrix, double cx, double cy, double shx, double shy);
    // ax and ay are shear angles in degrees.
    static Matrix2d &shear(Matrix2d &matrix, double cx, double cy, double ax, double ay);
    Matrix2d &shear(double cx, double cy, double ax, double ay);
    Matrix2d shear(double cx, double cy, double ax, double ay) const;

    static Matrix2d makeTranslate(double dx, double dy);
    static Matrix2d makeScale(double sx, double sy, double cx, double cy);
    static Matrix2d makeRotate(double angle, double cx, double cy);
    static Matrix2d makeMirror(bool flag1, bool flag2, double cx, double cy);
    static Matrix2d makeShear(double ax, double ay, double cx, double cy);

    // this, then other
    static Matrix2d &postConcat(Matrix2d &matrix, const Matrix2d &other);
    Matrix2d &postConcat(const Matrix2d &other);
    Matrix2d postConcat(const Matrix2d &other) const;
    Matrix2d &operator*=(const Matrix2d &other);
    Matrix2d operator*(const Matrix2d &other) const;
    // other, then this
    static Matrix2d &preConcat(Matrix2d &matrix, const Matrix2d &other);
    Matrix2d &preConcat(const Matrix2d &other);
    Matrix2d preConcat(const Matrix2d &other) const;

    // False, outputs untouched, for a singular matrix; otherwise the outputs are written and
    // the result says whether they rebuild this matrix.
    bool deconstruct(double &x, double &y, double &rotation, double &scaleX, double &scaleY, double &shearX,
                     double &shearY) const;

    // Reads up to six numbers from the array under key; the first failing read is returned as
    // it is, without the error handler.
    SdkError load(const SeriObject &obj, const char *key);
    SdkError save(SeriObject &obj, const char *key) const;

private:
    Elements m;
};
