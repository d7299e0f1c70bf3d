#pragma once

#include "Point2.h"
#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class Shape;

// Shears shapes about a centre: factor x moves points along x by x times their height above
// the centre, factor y along y by y times their distance right of it.
class UndoShearShapes : public UndoNode
{
public:
    UndoShearShapes(const QVector<Shape *> &shapes, Point2 factors, Point2 centre);

    QString name() const override;
    void undo() override;
    void redo() override;

    Point2 factors;
    Point2 centre;
    QVector<Shape *> shapes;
    // One per shape that was not skipped, between a redo and the following undo; the tab
    // lists are those after the change.
    QVector<Transform2> savedTransforms;
    QVector<QVector<Point2>> savedTabs;

private:
    bool m_performed = false;
};
