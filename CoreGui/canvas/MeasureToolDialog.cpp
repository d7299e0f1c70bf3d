#include "MeasureToolDialog.h"

MeasureToolDialog::MeasureToolDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MeasureToolDialog"));
}

void MeasureToolDialog::setPoints(Point2 a, Point2 b)
{
    mode = Mode_Points;
    pointA = a;
    pointB = b;
    shape = nullptr;
    updateMeasurements();
}

void MeasureToolDialog::setSegment(Shape *s, int index)
{
    mode = Mode_Segment;
    shape = s;
    segment = index;
    updateMeasurements();
}

void MeasureToolDialog::setShape(Shape *s)
{
    mode = s ? Mode_Shape : Mode_None;
    shape = s;
    updateMeasurements();
}
