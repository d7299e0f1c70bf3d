#pragma once

#include <QVector>

class Shape;

// Appends to result new shapes holding the parts of the paths of shapes that lie within
// [from, to) along X (alongX) or Y; the caller owns them. Other kinds are left out and the
// input shapes are not changed. Curves that cross the band are cut as their chords.
void clipShapesToSpan(QVector<Shape *> shapes, float from, float to, bool alongX,
                      QVector<Shape *> &result);
