#pragma once

#include "Point2.h"
#include "Transform2.h"

#include <QVector>

class Shape;

// A shape's outline as flat chains with their lengths, for placing tabs along it and cutting
// it at them; lengths are measured under the transform the outline was taken with.
class TabOutline
{
public:
    struct Chain
    {
        QVector<Point2> points;
        QVector<float> power;       // per segment: the power factor of its start vertex
        QVector<float> along;       // distance of each point from the chain's start
        bool closed = false;
        float length() const { return along.isEmpty() ? 0.0f : along.last(); }
    };

    struct Place
    {
        int chain = -1;
        float along = 0.0f;
        float distance = 0.0f;
    };

    TabOutline(Shape *shape, const Transform2 &m, float tolerance);

    const QVector<Chain> &chains() const { return list; }
    float length() const;
    // The point at distance s along a chain, s clamped to the chain.
    Point2 pointAt(int chain, float s) const;
    // The nearest place on any chain to p; chain -1 when the outline is empty.
    Place nearest(Point2 p) const;
    // The points of a chain from a to b (a <= b, both within the chain), with the power of
    // each segment between them.
    void stretch(int chain, float a, float b, QVector<Point2> &points,
                 QVector<float> &power) const;

private:
    void addChain(Chain &chain);

    QVector<Chain> list;
};
