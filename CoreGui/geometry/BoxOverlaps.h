#pragma once

#include <QPair>
#include <QVector>

// An axis-aligned box by its extremes; edges that touch count as overlapping.
struct OverlapBox
{
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The index pairs (i, j) with i < j of the boxes that overlap, in ascending order of i then j.
// A sort and sweep along x: the cost follows the boxes and the pairs whose x ranges meet,
// not the square of the count. Boxes with a NaN extreme meet nothing.
QVector<QPair<int, int>> OverlappingBoxPairs(const QVector<OverlapBox> &boxes);
// The pairs (i into a, j into b) of boxes that overlap, ascending by i then j.
QVector<QPair<int, int>> OverlappingBoxPairs(const QVector<OverlapBox> &a, const QVector<OverlapBox> &b);
