#pragma once

#include <QVector>

class Shape;

// Closes open paths whose gaps are small: each shape is copied, the copy's gaps are closed,
// and the shapes that could be closed are replaced by their copies in one undo step.
class ShapeCloser
{
public:
    // True when a shape was closed and the "Close Shapes" step recorded.
    bool closeShapes(float tolerance, bool merge);

    QVector<Shape *> shapes;          // not owned
    QVector<Shape *> closedCopies;    // one per shape: its closed copy or null
    quint32 openCount = 0;
    quint32 closedCount = 0;
};
