/*
 * Checks a grid that sorts path primitives or vertices into cells and answers range and
 * nearest-distance questions from them. The tests fill a ScanShapes list, build the grid in one of
 * its modes and compare cells, query results or distances with figures worked out by hand or taken
 * from a finer grid. Entries are SegmentRef pairs of shape and index; the index counts primitives
 * in segment mode and vertices in the other two. Building again replaces what the grid held.
 */
#include "SpatialQuery.h"

#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every segment gets two vertices of its own, even where corners coincide, so primitive i joins
// vertices 2i and 2i + 1 and a test can name segment i as {p, i}.
PathShape *newSegments(ScanShapes &shapes, std::initializer_list<std::pair<Point2, Point2>> segs)
{
    PathShape *p = shapes.add(nullptr);
    QVector<PathVertex> &v = p->verts.edit();
    QVector<PathPrim> &prims = p->prims.edit();
    for (const auto &s : segs) {
        v.append(PathVertex(s.first));
        v.append(PathVertex(s.second));
        prims.append({PathPrim::Line, v.size() - 2, v.size() - 1});
    }
    p->invalidate();
    return p;
}

// Cells (column, row) that hold the given entry.
QSet<QPair<int, int>> cellsHolding(const SpatialQuery &grid, const SegmentRef &ref)
{
    // Walks the whole grid rather than calling query(), so the result rests on the cell contents
    // alone. A set hides an entry stored twice in one cell, which is why
    // SegmentsEnterEveryCellTheyPass looks for duplicates separately.
    QSet<QPair<int, int>> out;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            for (const SegmentRef &e : grid.cell(c, r))
                if (e == ref)
                    out.insert({c, r});
    return out;
}

TEST(SpatialQueryTest, EmptyBuildHasNoCellsAndAnswersNothing)
{
    SpatialQuery grid(96);
    grid.build({}, SpatialQuery::Mode_Segments);
    EXPECT_EQ(grid.columns, 0);
    EXPECT_EQ(grid.rows, 0);
    QSet<SegmentRef> found;
    // A leftover entry goes in first: query() has to empty the set even when there are no cells to
    // search.
    found.insert({nullptr, 3});
    grid.query({0, 0}, 100, &found);
    EXPECT_TRUE(found.isEmpty());
    // With no segment in reach, the distance returned is the search radius itself.
    EXPECT_FLOAT_EQ(grid.nearestSegmentDistance({0, 0}, 5), 5.0f);
}

TEST(SpatialQueryTest, CellsAreOneMillimetreOverA95MillimetreBox)
{
    ScanShapes shapes;
    shapes.rect(nullptr, 0, 0, 95, 95);
    SpatialQuery grid(96);
    grid.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);
    // The box is widened by 1 mm before it is divided: (95 + 1) / 96 = 1.
    EXPECT_EQ(grid.columns, 96);
    EXPECT_FLOAT_EQ(grid.cellWidth, 1.0f);
    EXPECT_FLOAT_EQ(grid.cellHeight, 1.0f);
    EXPECT_FLOAT_EQ(grid.originX, 0.0f);
}

// A wide ramp over small shapes asked each sample's distance across some thousand cells of a
// 96-cell grid, nearly all empty (seconds for a 20 mm shape). Cells of a least size keep the walk
// short and every answer the same.
TEST(SpatialQueryTest, ALeastCellSizeCoarsensTheGridAndKeepsEveryDistance)
{
    ScanShapes shapes;
    newSegments(shapes, {{{0, 0}, {23, 0}}, {{23, 0}, {12, 13}}, {{12, 13}, {0, 0}}, {{5, 4}, {9, 5}}});
    SpatialQuery fine(96);
    fine.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);
    SpatialQuery coarse(96);
    coarse.minimumCellSize = 3.0f;
    coarse.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);
    // (23 + 1) / 3 and (13 + 1) / 3, whole cells.
    EXPECT_EQ(coarse.columns, 8);
    // 14 / 3 = 4.67 is cut to 4 rows, which then share the 14 mm as 3.5 each. Cutting down keeps a
    // cell from falling below the least size.
    EXPECT_EQ(coarse.rows, 4);
    EXPECT_FLOAT_EQ(coarse.cellWidth, 3.0f);
    EXPECT_FLOAT_EQ(coarse.cellHeight, 3.5f);
    // Already coarse enough: the grid stays as it was.
    SpatialQuery small(96);
    // The cells are 24 / 96 = 0.25 wide and 14 / 96 = 0.146 high, both above this limit.
    small.minimumCellSize = 0.1f;
    small.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);
    EXPECT_EQ(small.columns, 96);
    EXPECT_EQ(small.rows, 96);

    const Point2 points[] = {{11, 6}, {1, 1}, {7, 4.5f}, {22, 0.5f}, {-4, -4}, {30, 20}, {12, 12}};
    for (const Point2 &p : points)
        for (float radius : {0.5f, 3.12f, 7.0f}) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << " r " << radius);
            EXPECT_FLOAT_EQ(coarse.nearestSegmentDistance(p, radius), fine.nearestSegmentDistance(p, radius));
        }
}

TEST(SpatialQueryTest, SegmentsEnterEveryCellTheyPass)
{
    ScanShapes shapes;
    // The box 0..95 gives 1 mm cells; the horizontal segment lies in row 2, the steep one
    // crosses three row boundaries and one column boundary.
    PathShape *p = newSegments(shapes, {{{10.5f, 2.5f}, {15.5f, 2.5f}},
                                        {{40.2f, 10.5f}, {41.8f, 13.7f}},
                                        {{0, 0}, {95, 95}}});
    SpatialQuery grid(96);
    grid.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);

    QSet<QPair<int, int>> horizontal;
    for (int c = 10; c <= 15; ++c)
        horizontal.insert({c, 2});
    EXPECT_EQ(cellsHolding(grid, {p, 0}), horizontal);

    // x grows by 0.5 per unit of y. The line meets y = 12 at x = 40.95, still in column 40, and x
    // = 41 at y = 12.1, so row 12 is the one that holds it in two columns.
    const QSet<QPair<int, int>> steep = {{40, 10}, {40, 11}, {40, 12}, {41, 12}, {41, 13}};
    EXPECT_EQ(cellsHolding(grid, {p, 1}), steep);

    // No cell holds an entry twice.
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            const auto &cell = grid.cell(c, r);
            QSet<SegmentRef> unique(cell.begin(), cell.end());
            EXPECT_EQ(unique.size(), int(cell.size()));
        }
}

TEST(SpatialQueryTest, QueriesFindWhatLiesInTheSquareAroundThePoint)
{
    ScanShapes shapes;
    PathShape *p = newSegments(shapes, {{{10, 10}, {20, 10}}, {{80, 80}, {90, 80}},
                                        {{0, 0}, {95, 0}}, {{0, 95}, {95, 95}}});
    SpatialQuery grid(96);
    grid.buildQuiet(shapes.list, SpatialQuery::Mode_Segments);
    QSet<SegmentRef> found;
    grid.query({15, 12}, 2.5f, &found);
    EXPECT_TRUE(found.contains({p, 0}));
    EXPECT_FALSE(found.contains({p, 1}));
    EXPECT_FLOAT_EQ(grid.nearestSegmentDistance({15, 12}, 2.5f), 2.0f);
    EXPECT_FLOAT_EQ(grid.nearestSegmentDistance({50, 50}, 2.5f), 2.5f);

    // Both squares reach past the grid on all sides. 1e30 does not fit an int, so a cell index
    // taken from it has to be limited before it is converted.
    for (float radius : {200.0f, 1e30f}) {
        SCOPED_TRACE(radius);
        grid.query({50, 50}, radius, &found);
        EXPECT_EQ(found.size(), 4);
    }
}

TEST(SpatialQueryTest, VertexAndOpenEndModes)
{
    ScanShapes shapes;
    PathShape *open = newSegments(shapes, {{{0, 0}, {10, 0}}});
    QVector<PathVertex> &v = open->verts.edit();
    v.append(PathVertex(Point2(10, 10)));
    // Vertex 1 now belongs to two primitives, which makes it a joint and leaves 0 and 2 as the
    // open ends.
    open->prims.edit().append({PathPrim::Line, 1, 2});
    open->invalidate();

    SpatialQuery grid(10);
    grid.buildQuiet(shapes.list, SpatialQuery::Mode_Vertices);
    QSet<SegmentRef> found;
    grid.query({10, 10}, 0.1f, &found);
    EXPECT_EQ(found, QSet<SegmentRef>({{open, 2}}));

    grid.buildQuiet(shapes.list, SpatialQuery::Mode_OpenEnds);
    grid.query({5, 5}, 100, &found);
    EXPECT_EQ(found, QSet<SegmentRef>({{open, 0}, {open, 2}}));
    grid.clearCells();
    EXPECT_FALSE(grid.isBuilt());
}

} // namespace
