/*
 * Checks which shapes ShapeGrid files in its cells, which it keeps apart as floaters and what its
 * queries return. The fixture's 63 mm frame fixes the joint box and with it the cell size. Tests
 * add their shapes to the list first and call build afterwards, since build works from the list it
 * is given. A query replaces the content of the set passed to it, so one set can serve several
 * queries.
 */
#include "GeometryFixtures.h"
#include "Rect2.h"
#include "ShapeGrid.h"

#include <gtest/gtest.h>

namespace {

// A grid over [0, 63] × [0, 63] (joint box + 1 = 64, so one cell per millimetre).
struct GridFixture : testing::Test
{
    GridFixture()
    {
        frame = shapes.add(newSquare(0, 0, 63));
    }
    void build(int mode)
    {
        grid.logFloaters = false;
        grid.build(shapes.list, mode);
    }
    OwnedShapes shapes;
    PathShape *frame;
    ShapeGrid grid;
};

TEST_F(GridFixture, EmptyListGivesNoCells)
{
    // With no shapes there is no joint box and no column, so a query must return before it looks
    // up a cell.
    ShapeGrid empty;
    empty.build({}, ShapeGrid::BoundingBoxes);
    EXPECT_EQ(empty.columns, 0);
    QSet<Shape *> found;
    empty.queryNear(Point2(0, 0), 100, found);
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(GridFixture, CellSizeFollowsJointBox)
{
    build(ShapeGrid::BoundingBoxes);
    EXPECT_EQ(grid.columns, 64);
    EXPECT_FLOAT_EQ(grid.cellWidth, 1.0f);
    EXPECT_FLOAT_EQ(grid.cellHeight, 1.0f);
}

struct BlockCase
{
    const char *name;
    float width, height;
    bool floater;
};

class BlockLimit : public GridFixture, public testing::WithParamInterface<BlockCase> {};

TEST_P(BlockLimit, LargeBoxesBecomeFloaters)
{
    const BlockCase &c = GetParam();
    PathShape *box = shapes.add(newSquare(10.5f, 10.5f, 1));
    QVector<PathVertex> &v = box->verts.edit();
    // Vertices 1 and 2 form the right side, 2 and 3 the far side in y. They are changed in place,
    // so invalidate() has to follow before build reads the box.
    v[1].pos.x = v[2].pos.x = 10.5f + c.width;
    v[2].pos.y = v[3].pos.y = 10.5f + c.height;
    box->invalidate();
    build(ShapeGrid::BoundingBoxes);
    EXPECT_EQ(grid.floaters.contains(box), c.floater);
    int cellsHolding = 0;
    for (const QSet<Shape *> &cell : grid.cells)
        cellsHolding += cell.contains(box);
    // The box starts in the middle of a cell, so a width of 16 reaches from 10.5 to 26.5 and
    // touches 17 columns.
    if (!c.floater)
        EXPECT_EQ(cellsHolding, int(c.width + 1) * int(c.height + 1));
    else
        EXPECT_EQ(cellsHolding, 0);
}

// The first case fills 17 × 17 = 289 cells and stays in the grid, the second 18 × 17 = 306 and
// does not. The third is 53 cells wide but one high, so width alone does not make a floater.
INSTANTIATE_TEST_SUITE_P(Grid, BlockLimit,
                         testing::Values(BlockCase{"Spans16x16", 16, 16, false},
                                         BlockCase{"Spans17x16", 17, 16, true},
                                         BlockCase{"OneRowAcrossTheGrid", 52, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridFixture, EndPointModeSkipsClosedPathsAndFindsOpenOnesAtTheirEnds)
{
    PathShape *open = shapes.add(newPolyline({{0.5f, 0.5f}, {30, 40}, {62.5f, 62.5f}}));
    build(ShapeGrid::EndPoints);
    QSet<Shape *> found;
    grid.queryNear(Point2(0.5f, 0.5f), 0.1f, found);
    EXPECT_TRUE(found.contains(open));
    EXPECT_FALSE(found.contains(frame));
    grid.queryNear(Point2(62.5f, 62.5f), 0.1f, found);
    EXPECT_TRUE(found.contains(open));
    // found still holds the path from the query before; the check relies on queryNear emptying the
    // set first. The middle vertex is no end, so its cell holds nothing of the path.
    grid.queryNear(Point2(30, 40), 0.1f, found);
    EXPECT_FALSE(found.contains(open));
}

TEST_F(GridFixture, QueryJustLeftOfTheGridSeesColumnZero)
{
    PathShape *open = shapes.add(newLine({0.2f, 5.5f}, {3, 5.5f}));
    build(ShapeGrid::EndPoints);
    QSet<Shape *> found;
    // The point is 0.5 from the line's end although the radius is 0.1: the query answers by cell,
    // not by measured distance, and a position left of the grid must still lead to column 0.
    grid.queryNear(Point2(-0.3f, 5.5f), 0.1f, found);
    EXPECT_TRUE(found.contains(open));
}

TEST_F(GridFixture, RemovedShapeIsFoundByNoQuery)
{
    PathShape *small = shapes.add(newSquare(5, 5, 2));
    build(ShapeGrid::BoundingBoxes);
    // The frame is a floater and the small square sits in cells, so remove() is tried on both
    // kinds of storage.
    ASSERT_TRUE(grid.floaters.contains(frame));
    grid.remove(small);
    grid.remove(frame);
    QSet<Shape *> found;
    grid.queryOverlapping(Rect2(0, 0, 63, 63), found);
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(GridFixture, FloaterContainmentQueries)
{
    build(ShapeGrid::BoundingBoxes);
    QSet<Shape *> found;
    // This box reaches from 60 to 70, past the frame's side at 63: the frame overlaps it but does
    // not contain it.
    grid.queryOverlapping(Rect2(60, 60, 10, 10), found);
    EXPECT_TRUE(found.contains(frame));
    grid.queryContaining(Rect2(60, 60, 10, 10), found);
    EXPECT_FALSE(found.contains(frame));
    grid.queryContaining(Rect2(10, 10, 2, 2), found);
    EXPECT_TRUE(found.contains(frame));
}

TEST_F(GridFixture, ShapesWithoutNumbersAreNotRegistered)
{
    // NaN has no cell index, and converting it to an integer is undefined in C++, so such a shape
    // must be left out before cells are computed.
    PathShape *bad = shapes.add(newLine({float(qQNaN()), 0}, {float(qQNaN()), 1}));
    build(ShapeGrid::BoundingBoxes);
    EXPECT_FALSE(grid.floaters.contains(bad));
    for (const QSet<Shape *> &cell : grid.cells)
        EXPECT_FALSE(cell.contains(bad));
}

} // namespace
