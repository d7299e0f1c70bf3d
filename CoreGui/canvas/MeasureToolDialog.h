#pragma once

#include "Point2.h"

#include <QDialog>

class Shape;

// The modeless measurement results dialog that the measure tool feeds: a shape, a segment of
// a shape, or two points.
class MeasureToolDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode {
        Mode_None = 0,
        Mode_Shape = 1,
        Mode_Segment = 2,
        Mode_Points = 3,
    };

    explicit MeasureToolDialog(QWidget *parent = nullptr);

    void setPoints(Point2 a, Point2 b);
    void setSegment(Shape *shape, int index);
    // None clears the measurement.
    void setShape(Shape *shape);
    // Recomputes and shows the measurements for the mode.
    virtual void updateMeasurements() {}

    int mode = Mode_None;
    Point2 pointA;
    Point2 pointB;
    Shape *shape = nullptr;
    int segment = -1;
};
