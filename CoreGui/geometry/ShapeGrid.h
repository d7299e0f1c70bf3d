#pragma once

#include <QSet>
#include <QVector>

#include <vector>

class Rect2;
class Point2;
class Shape;

// A fixed 64 × 64 grid of shapes over the joint bounds of a list, by end points, vertices or
// bounding boxes; boxes too large for the cells go to the floaters.
class ShapeGrid
{
public:
    enum Mode { EndPoints = 0, Vertices = 1, BoundingBoxes = 2 };
    static constexpr int GridSize = 64;
    // Largest (column span × row span) still registered in cells.
    static constexpr int MaxBlock = 256;

    ShapeGrid() = default;
    ShapeGrid(const ShapeGrid &) = delete;
    ShapeGrid &operator=(const ShapeGrid &) = delete;

    void build(const QVector<Shape *> &shapes, int mode);
    // build, then logs the number of floaters when logFloaters is set.
    void buildReporting(const QVector<Shape *> &shapes, int mode);
    void insert(Shape *shape, int mode);
    void remove(Shape *shape);
    void queryNear(Point2 point, float radius, QSet<Shape *> &result) const;
    void queryOverlapping(const Rect2 &rect, QSet<Shape *> &result) const;
    void queryContaining(const Rect2 &rect, QSet<Shape *> &result) const;

    bool logFloaters = true;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int mode = 0;
    int columns = 0;
    int rows = 0;
    std::vector<QSet<Shape *>> cells;
    QSet<Shape *> floaters;

private:
    int clampedColumn(float x) const;
    int clampedRow(float y) const;
    void addToCell(float x, float y, Shape *shape);
    // Cells of [x0, x1] × [y0, y1] truncated without clamping; cells off the grid are skipped.
    void collectCells(float x0, float y0, float x1, float y1, QSet<Shape *> &result) const;
};
