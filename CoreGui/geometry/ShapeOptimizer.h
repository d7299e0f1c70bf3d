#pragma once

#include <QVector>

class PathShape;
class Shape;

// Smooths and simplifies shapes: an optional moving average along the outline, then curve and
// line fitting; the shapes are replaced by the results in one undo group. The sources are
// never changed, and the smoothed pieces are kept for the next run with the same amount.
class ShapeOptimizer
{
public:
    ShapeOptimizer() = default;
    ~ShapeOptimizer();
    ShapeOptimizer(const ShapeOptimizer &) = delete;
    ShapeOptimizer &operator=(const ShapeOptimizer &) = delete;

    // smoothing 0 smooths nothing; a negative tolerance leaves that fitting out. False only
    // for an empty shape list.
    bool run(float smoothing, float arcTolerance, float lineTolerance);

    QVector<Shape *> shapes;          // not owned
    QVector<PathShape *> smoothed;    // owned
    QVector<Shape *> result;          // handed to the document by the undo group
    float lastSmoothing = 0.0f;
    int smoothingRuns = 0;            // how often the pieces were smoothed afresh

private:
    void smoothAll(float amount);
    static void smoothPiece(PathShape *piece, float amount);
};
