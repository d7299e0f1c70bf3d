#pragma once

#include <QPair>
#include <QVector>

class PathShape;
class Shape;

// Cuts shapes with one closed path and sorts the results into the part inside and the part
// outside: lines and unfilled shapes are split at the cutter's outline, filled shapes are
// combined by area per cut setting, bitmaps get a crop mask. Every shape in the six lists is
// new and belongs to whoever takes the lists.
class ShapeCutter
{
public:
    ShapeCutter() = default;
    ~ShapeCutter();
    ShapeCutter(const ShapeCutter &) = delete;
    ShapeCutter &operator=(const ShapeCutter &) = delete;

    // The last entry cuts the others; the caller has checked that it is a single closed path.
    // Returns whether the cutter allows the quick enclosure test.
    bool setCutter(const QVector<Shape *> &selection);
    void run();
    void cutShape(Shape *shape);
    void cutVector(Shape *shape);
    void cutBitmap(Shape *shape);
    void cutFilled();
    void rejoinPieces(QVector<Shape *> &list);

    QVector<Shape *> insideWhole;
    QVector<Shape *> outsideWhole;
    QVector<Shape *> insidePieces;
    QVector<Shape *> outsidePieces;
    QVector<QPair<Shape *, Shape *>> insideMasked;
    QVector<QPair<Shape *, Shape *>> outsideMasked;
    QVector<Shape *> targets;
    PathShape *cutter = nullptr;      // owned, world coordinates
    bool cutterIsSimple = false;
    QVector<Shape *> filled;
};
