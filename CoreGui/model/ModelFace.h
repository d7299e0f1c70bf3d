#pragma once

#include "Point3.h"

#include <QPair>
#include <QVector>

// One polygonal face of a model: indices into its vertex list and the face's normal.
struct ModelFace
{
    bool isTriangle() const { return indices.size() == 3; }
    // The edges (last, first), (first, second), …, (second-to-last, last); their number.
    int edges(QVector<QPair<int, int>> &out) const
    {
        const int n = indices.size();
        for (int i = 0; i < n; ++i)
            out.append(qMakePair(indices.at((i + n - 1) % n), indices.at(i)));
        return n;
    }

    QVector<int> indices;
    Point3 normal;
};
