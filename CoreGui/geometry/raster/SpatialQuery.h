#pragma once

#include "Point2.h"
#include "SegmentRef.h"

#include <QSet>
#include <QVector>

#include <vector>

class Shape;

// A uniform grid over the joint bounding box of some shapes whose cells list the path
// elements (segments, vertices or open ends) touching them, for distance queries near a point.
class SpatialQuery
{
public:
    enum Mode {
        Mode_OpenEnds = 0,
        Mode_Vertices = 1,
        Mode_Segments = 2,
    };

    explicit SpatialQuery(int cellsPerSide = 96);
    SpatialQuery(const SpatialQuery &) = delete;
    SpatialQuery &operator=(const SpatialQuery &) = delete;
    ~SpatialQuery();

    // Replaces the contents; the shapes' outlines must outlive every query.
    void build(const QVector<Shape *> &shapes, int mode);
    void buildQuiet(const QVector<Shape *> &shapes, int mode);
    void addShape(Shape *shape, int mode);
    // Every element of every cell that the square of half-size radius around p touches.
    void query(Point2 p, float radius, QSet<SegmentRef> *result) const;
    // The smallest distance from p to a segment entered in segment mode (vertex positions as
    // stored), looked for in the same cells as query(); radius when there is none nearer.
    float nearestSegmentDistance(Point2 p, float radius) const;
    void clearCells();

    bool isBuilt() const { return columns > 0 && rows > 0; }
    // The entries of one cell; empty outside the grid.
    const std::vector<SegmentRef> &cell(int column, int row) const;

    bool logTiming = false;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int mode = Mode_Segments;
    int columns = 0;
    int rows = 0;
    int cellsPerSide = 96;
    // Cells are at least this wide and high (mm; 0 for none): a query whose radius spans many
    // cells would otherwise walk hundreds of empty ones for every point.
    float minimumCellSize = 0.0f;
    std::vector<std::vector<SegmentRef>> cells;   // row by row

private:
    void buildCells(const QVector<Shape *> &shapes, int mode, bool logging);
    // Cell range covered by [lo, hi] along one axis; false when it misses the grid.
    static bool cellRange(float lo, float hi, float origin, float size, int count, int &first,
                          int &last);
    int columnOf(float x) const;
    int rowOf(float y) const;
    void enter(int column, int row, const SegmentRef &ref);
    void enterSegment(Point2 s, Point2 e, const SegmentRef &ref);

    QVector<PathShape *> m_added;   // outlines already entered, so no element enters twice
};
