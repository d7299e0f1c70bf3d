#pragma once

#include "PathTree.h"
#include "SlotRecord.h"

#include <QVector>

class ProgressReporter;
class Shape;

// Finds the features of a slot-and-tab design that carry the material thickness (slot widths,
// notch depths, tab heights, or whole rectangles that are foundSlots) and builds copies of the
// shapes in which each of them has the new thickness, for cutting the design from another sheet.
class SlotResizer
{
public:
    enum Mode { Mode_SlotWidth = 0, Mode_SlotDepth = 1, Mode_TabHeight = 2 };

    SlotResizer() = default;
    SlotResizer(const SlotResizer &) = delete;
    SlotResizer &operator=(const SlotResizer &) = delete;

    // Keeps the paths and rectangles of list and builds the containment tree of their outlines.
    void analyzeShapes(const QVector<Shape *> &list, ProgressReporter *progress = nullptr,
                       int from = 0, int to = 0);
    void setTolerance(float value) { tolerance = value; }
    // Scans again when the mode changes.
    void setMode(int value);
    void scanSlots();
    // One entry per shape of shapes: its changed copy (new, the caller's) or the shape itself.
    // True when at least one copy was made.
    bool resizedShapes(QVector<Shape *> &out);

    float oldSize = 0.0f;
    float newSize = 0.0f;
    float tolerance = 0.0f;
    qint32 mode = Mode_SlotDepth;
    QVector<Shape *> shapes;     // borrowed
    // "slots" is a Qt keyword.
    QVector<SlotRecord> foundSlots;
    PathTree tree;

private:
    bool matchRectangle(Shape *shape, bool reversed);
    void scanNotches(Shape *shape, bool reversed);
};
