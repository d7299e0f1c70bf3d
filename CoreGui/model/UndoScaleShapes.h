#pragma once

#include "Point2.h"
#include "Transform2.h"
#include "UndoNode.h"

#include <QMap>
#include <QSet>
#include <QVector>

class ArrayShape;
class Shape;

// Scales shapes by a factor pair about a centre. Ellipses, rectangles and polygons (for a
// uniform scale, or lying at a multiple of 90 degrees) and texts (for a uniform scale) change
// their own size so their outline stays true; their transform only moves and mirrors them.
// A flip of every source of a virtual array mirrors the array's layout too.
class UndoScaleShapes : public UndoNode
{
public:
    UndoScaleShapes(const QVector<Shape *> &shapes, Point2 factors, Point2 centre);
    // About the centre of the shape's bounding box.
    UndoScaleShapes(Shape *shape, Point2 factors);

    QString name() const override;
    void undo() override;
    void redo() override;

    Point2 factors;
    Point2 centre;
    QVector<Shape *> shapes;
    // One entry per shape that was not skipped, between a redo and the following undo.
    QVector<Transform2> savedTransforms;
    // Old x and y radius of a size-scaled primitive; the factor used and the old height of a
    // size-scaled text; (0, 0) otherwise.
    QVector<Point2> savedSizes;
    QVector<bool> sizeScaled;
    QVector<QVector<Point2>> savedTabs;
    bool flipH = false;
    bool flipV = false;
    bool flip = false;
    QMap<ArrayShape *, QSet<Shape *>> arrayMap;

private:
    bool isUniform() const;
    bool isSkipped(const Shape *shape) const;
    // Changes the shape's own size where its kind and placement allow; false when only its
    // transform can carry the scale.
    bool scaleSize(Shape *shape, const Transform2 &t0, Point2 &saved);
    void restoreSize(Shape *shape, Point2 saved);
    // The text branch: a text's height and bend point follow a uniform factor f.
    bool scaleTextSize(Shape *text, float f, Point2 &saved);
    void restoreTextSize(Shape *text, Point2 saved);
    void mirrorArrays();
    void init();

    bool m_performed = false;
};
