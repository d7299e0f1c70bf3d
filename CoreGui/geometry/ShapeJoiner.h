#pragma once

#include <QVector>

#include "ProgressReporter.h"

#include <memory>
#include <set>

class ProgressReporter;
class Shape;

// Joins open paths whose ends meet within a distance into longer paths, closing chains whose
// free ends finally meet.
class ShapeJoiner
{
public:
    ShapeJoiner() = default;
    ShapeJoiner(const ShapeJoiner &) = delete;
    ShapeJoiner &operator=(const ShapeJoiner &) = delete;
    ~ShapeJoiner();

    void setShapes(const QVector<Shape *> &list) { shapes = list; }
    // False when cancelled; nothing is then changed. Undoable mode records one "Join shapes"
    // group in the program's history that selects the result, adds the joined paths and
    // deletes the inputs they replace.
    bool join();
    bool joinPass(QVector<Shape *> list, int progressBase, QVector<Shape *> *out);

    bool showProgress = true;
    bool undoable = true;
    float tolerance = 0.25f;
    QVector<Shape *> shapes;
    QVector<Shape *> result;        // non-undoable mode: null where a shape was joined away
    std::unique_ptr<ProgressReporter> progress;
    std::set<Shape *> created;
    std::set<Shape *> consumed;

private:
    // The pass joined path by path, each join copying the whole path so far; kept for inputs
    // of several separate chains, whose free ends move as they are joined.
    bool joinPassByPaths(QVector<Shape *> list, int progressBase, QVector<Shape *> *out);
    void discardCreated();
    void recordJoin(const QVector<Shape *> &res, const QVector<Shape *> &made,
                    const QVector<Shape *> &replaced, Shape *array);
};

// Appends the shapes, each group replaced by its members, recursively and in child order.
void collectLeafShapes(QVector<Shape *> *out, const QVector<Shape *> &shapes);
void collectLeafShape(QVector<Shape *> *out, Shape *shape);
